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
// as " NAN "; the programs never produce them. The text is made in `room`
// and lives as long as it does, until the room's next item: the console
// shows one per block of a fill, and a string of its own each time would
// cost that loop a fifth of its work. The room remembers the whole number it
// holds, so that the next one up (the fill counts 1, 2, 3, ...) is made by
// counting on its last digits.
struct NumberItemRoom {
    std::array<char, 24> text{};
    size_t size = 0;
    float whole = -1;  // 0 to 9,999,999 when the text is that number's item
};
std::string_view number_item(float value, NumberItemRoom& room);

}  // namespace front
