#include "front/number_item.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace front {
namespace {

constexpr int significant_digits = 7;
constexpr uint32_t digits_limit = 10'000'000;  // 10^significant_digits

// A magnitude rounded to seven significant digits: coefficient × 10^exponent,
// the coefficient without trailing zeros (zero is 0 × 10^0).
struct RoundedDecimal {
    uint32_t coefficient = 0;
    int exponent = 0;
};

// The exact decimal expansion of a float never has more than 112 significant
// digits (the longest belong to the smallest exponents), and to_chars prints
// correctly rounded digits at any precision; at 112 digits nothing is left to
// round, so the digits seen here are exact. Rounding an already rounded,
// shorter form instead would be wrong: 0.10000965f is 0.1000096499..., whose
// seventh digit stays 6.
constexpr int exact_fraction_digits = 111;

// Digits of the exact expansion of a positive finite magnitude, in the form
// "d.ddd...e±xx".
std::string_view exact_scientific(float magnitude, std::array<char, 128>& buffer) {
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::scientific, exact_fraction_digits);
    return {buffer.data(), result.ptr};
}

// The power of ten after the "e": from_chars takes no "+" sign, so the sign
// is read first.
int exponent_of(std::string_view scientific) {
    const size_t sign = scientific.find('e') + 1;
    int size = 0;
    std::from_chars(scientific.data() + sign + 1, scientific.data() + scientific.size(), size);
    return scientific[sign] == '-' ? -size : size;
}

// The eighth significant digit decides alone: 5 or more rounds up (so a half
// goes away from zero), less rounds down.
RoundedDecimal round_to_seven_digits(float magnitude) {
    std::array<char, 128> buffer;
    const std::string_view text = exact_scientific(magnitude, buffer);
    uint32_t leading = static_cast<uint32_t>(text[0] - '0');
    for (int i = 0; i < significant_digits - 1; ++i) {
        leading = leading * 10 + static_cast<uint32_t>(text[2 + i] - '0');
    }
    const char eighth = text[2 + significant_digits - 1];
    const int decimal_exponent = exponent_of(text);

    RoundedDecimal rounded{leading, decimal_exponent - (significant_digits - 1)};
    if (eighth >= '5') {
        ++rounded.coefficient;
    }
    if (rounded.coefficient == digits_limit) {
        rounded.coefficient /= 10;
        ++rounded.exponent;
    }
    while (rounded.coefficient % 10 == 0) {
        rounded.coefficient /= 10;
        ++rounded.exponent;
    }
    return rounded;
}

bool fits_fixed_notation(int digit_count, int exponent) {
    return exponent >= -significant_digits && digit_count + exponent <= significant_digits;
}

// Built by appending: GCC 12 at -O3 misjudges "literal + temporary" here.
std::string fixed_notation(const std::string& digits, int exponent) {
    const int n = static_cast<int>(digits.size());
    std::string text;
    if (exponent >= 0) {
        text = digits;
        text.append(static_cast<size_t>(exponent), '0');
    } else if (exponent > -n) {
        const auto point = static_cast<size_t>(n + exponent);
        text.append(digits, 0, point).append(1, '.').append(digits, point);
    } else {
        text.append(1, '.').append(static_cast<size_t>(-exponent - n), '0').append(digits);
    }
    return text;
}

std::string exponent_notation(const std::string& digits, int exponent) {
    const int power = exponent + static_cast<int>(digits.size()) - 1;
    std::string text(1, digits[0]);
    if (digits.size() > 1)
        text.append(1, '.').append(digits, 1);
    text.append(power >= 0 ? "E+" : "E-");
    const int size = std::abs(power);
    if (size < 10)
        text.append(1, '0');
    return text.append(std::to_string(size));
}

std::string magnitude_text(float magnitude) {
    if (std::isnan(magnitude)) {
        return "NAN";
    }
    if (std::isinf(magnitude)) {
        return "INF";
    }
    const RoundedDecimal rounded = round_to_seven_digits(magnitude);
    const std::string digits = std::to_string(rounded.coefficient);
    if (fits_fixed_notation(static_cast<int>(digits.size()), rounded.exponent)) {
        return fixed_notation(digits, rounded.exponent);
    }
    return exponent_notation(digits, rounded.exponent);
}

constexpr float whole_limit = 1e7f;
constexpr float no_count = NumberItemBuffer::no_count;

// Whole numbers of up to seven digits, every block counter below
// 10,000,000 among them, are exact and need no rounding.
std::string_view whole_number_item(char sign, float magnitude, NumberItemBuffer& buffer) {
    char* start = buffer.text.data();
    start[0] = sign;
    char* end = std::to_chars(start + 1, start + buffer.text.size() - 1, static_cast<uint32_t>(magnitude)).ptr;
    *end++ = ' ';
    buffer.size = static_cast<size_t>(end - start);
    buffer.counts_on_at = sign == ' ' && magnitude + 1 < whole_limit ? magnitude + 1 : no_count;
    return {start, buffer.size};
}

// One up from the whole number in the buffer: the last digit counts on,
// nines carry, and a carry out of the first digit makes the item one digit
// longer.
std::string_view count_up(NumberItemBuffer& buffer) {
    char* const first = buffer.text.data() + 1;
    char* digit = buffer.text.data() + buffer.size - 2;
    while (digit >= first && *digit == '9')
        *digit-- = '0';
    if (digit >= first) {
        ++*digit;
    } else {
        *first = '1';
        buffer.text[buffer.size - 1] = '0';
        buffer.text[buffer.size++] = ' ';
    }
    const float next = buffer.counts_on_at + 1;
    buffer.counts_on_at = next < whole_limit ? next : no_count;
    return {buffer.text.data(), buffer.size};
}

}  // namespace

std::string_view number_item(float value, NumberItemBuffer& buffer) {
    if (value == buffer.counts_on_at)
        return count_up(buffer);
    const char sign = value < 0 ? '-' : ' ';
    const float magnitude = std::fabs(value);
    if (magnitude < whole_limit && magnitude == std::floor(magnitude))
        return whole_number_item(sign, magnitude, buffer);
    // At most 12 characters ("1.234567E+38") between the sign and the space.
    const std::string text = magnitude_text(magnitude);
    buffer.text[0] = sign;
    char* end = std::copy(text.begin(), text.end(), buffer.text.data() + 1);
    *end++ = ' ';
    buffer.size = static_cast<size_t>(end - buffer.text.data());
    buffer.counts_on_at = no_count;
    return {buffer.text.data(), buffer.size};
}

}  // namespace front
