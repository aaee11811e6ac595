#pragma once
// The text form in which the console layer shows a single-precision number.

#include <string>

namespace front {

// The sign position ("-" or a space), the magnitude rounded to seven
// significant digits in fixed or exponent notation, and one trailing space:
// 1 gives " 1 ", -2.5 gives "-2.5 ", 12345678 gives " 1.234568E+07 ".
// Negative zero shows as " 0 ". Infinities show as " INF " and "-INF ", NaN
// as " NAN "; the programs never produce them.
std::string number_item(float value);

}  // namespace front
