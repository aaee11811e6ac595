#pragma once
// The text form in which the console layer shows a single-precision number.

#include <array>
#include <cstddef>
#include <string_view>

namespace front {

// The sign position ("-" or a space), the magnitude rounded to seven
// significant digits in fixed or exponent notation, and one trailing space:
// 1 gives " 1 ", -2.5 gives "-2.5 ", 12345678 gives " 1.234568E+07 ".
// Negative zero shows as " 0 ". Infinities show as " INF " and "-INF ", NaN
// as " NAN "; the programs never produce them. The text is made in `buffer`
// and lives as long as it does, until the buffer's next item: the console
// shows one per block of a fill, and a string of its own each time would
// cost that loop a fifth of its work.
struct NumberItemBuffer {
    std::array<char, 24> text{};
    size_t size = 0;
};
std::string_view number_item(float value, NumberItemBuffer& buffer);

}  // namespace front
