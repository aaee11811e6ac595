#pragma once
// The text form in which the console layer shows a single-precision number.

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>

namespace front {

// The sign position ("-" or a space), the magnitude rounded to seven
// significant digits in fixed or exponent notation, and one trailing space:
// 1 gives " 1 ", -2.5 gives "-2.5 ", 12345678 gives " 1.234568E+07 ".
// Negative zero shows as " 0 ". Infinities show as " INF " and "-INF ", NaN
// as " NAN "; the programs never produce them. The text is made in `buffer`
// and lives as long as it does, until the buffer's next item: the console
// shows one per block of a fill, and a string of its own each time would
// cost that loop a fifth of its work. The buffer knows which number would
// be its whole number's next one up (the fill counts 1, 2, 3, ...): that
// one is made by counting on the last digits (a fill's CPU is 1.04x with
// every item made afresh).
struct NumberItemBuffer {
    // NaN, which no value equals: nothing counts on from the text.
    static constexpr float no_count = std::numeric_limits<float>::quiet_NaN();

    std::array<char, 24> text{};
    size_t size = 0;
    float counts_on_at = no_count;  // 1 to 9,999,999
};
std::string_view number_item(float value, NumberItemBuffer& buffer);

}  // namespace front
