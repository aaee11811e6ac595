/*
 * Works out the console text of a float with whole-number arithmetic, so that no floating-point
 * rounding enters the expected value. reference_number_item handles the special values, then
 * passes the magnitude on: exact_decimal expands it to its full digits, rounded_to_seven cuts
 * these to seven, and magnitude_text chooses the notation. A Decimal carries the value between the
 * steps as digits times a power of ten.
 */
#include "tests/support/number_reference.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <vector>

#include "tests/support/concat.h"

namespace support {

namespace {

// A whole number in base 10^9 limbs, the lowest first.
class WholeNumber {
public:
    explicit WholeNumber(uint64_t value) : limbs_{value % limb_base, value / limb_base} {}

    // Multiplies by base^count, a few powers at a time.
    void multiply_by_power(uint64_t base, int count) {
        const int chunk = base == 2 ? 29 : 13;  // base^chunk stays below 2^32
        uint64_t chunk_factor = 1;
        for (int i = 0; i < chunk; ++i)
            chunk_factor *= base;
        // For 5^149, the smallest floats, this makes 11 steps of 5^13 and leaves 6 single factors.
        for (; count >= chunk; count -= chunk)
            multiply(chunk_factor);
        for (; count > 0; --count)
            multiply(base);
    }

    // The digits, the highest first, without leading zeros.
    std::string digits() const {
        std::string text;
        for (auto limb = limbs_.rbegin(); limb != limbs_.rend(); ++limb) {
            char part[16];
            // Inner limbs need their leading zeros: limbs 1 and 5 mean 1000000005.
            std::snprintf(part, sizeof part, "%09llu", static_cast<unsigned long long>(*limb));
            text += part;
        }
        // The number must not be zero, or there is no digit to find; reference_number_item returns
        // before that.
        return text.substr(text.find_first_not_of('0'));
    }

private:
    static constexpr uint64_t limb_base = 1'000'000'000;

    void multiply(uint64_t factor) {
        uint64_t carry = 0;
        for (uint64_t& limb : limbs_) {
            // A limb below 10^9 times a factor below 2^32, plus the carry, stays within 64 bits.
            const uint64_t product = limb * factor + carry;
            limb = product % limb_base;
            carry = product / limb_base;
        }
        // A loop, because 5^13 is 1220703125 and the carry can therefore exceed one limb.
        for (; carry != 0; carry /= limb_base)
            limbs_.push_back(carry % limb_base);
    }

    std::vector<uint64_t> limbs_;
};

// Fixed notation while the digits reach no further than seven places on
// either side of the point, exponent notation otherwise.
std::string magnitude_text(const Decimal& rounded) {
    const std::string& digits = rounded.digits;
    const int n = static_cast<int>(digits.size());
    const int exponent = rounded.exponent;
    // n + exponent is the number of digits before the point. 1234568 with exponent 1 has eight and
    // becomes 1.234568E+07; 12 with exponent -4 becomes .0012.
    if (exponent >= -7 && n + exponent <= 7) {
        if (exponent >= 0)
            return digits + std::string(static_cast<size_t>(exponent), '0');
        if (exponent > -n)
            return concat(digits.substr(0, static_cast<size_t>(n + exponent)), ".",
                          digits.substr(static_cast<size_t>(n + exponent)));
        return concat(".", std::string(static_cast<size_t>(-exponent - n), '0'), digits);
    }
    const int power = exponent + n - 1;
    std::string text = digits.substr(0, 1);
    if (n > 1)
        text += concat(".", digits.substr(1));
    text += power >= 0 ? "E+" : "E-";
    const std::string power_digits = std::to_string(std::abs(power));
    return concat(text, power_digits.size() == 1 ? "0" : "", power_digits);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Decimal& decimal) {
    return out << decimal.digits << "e" << decimal.exponent;
}

// mantissa × 2^power; for a negative power that is mantissa × 5^-power × 10^power.
Decimal exact_decimal(float magnitude) {
    const auto bits = std::bit_cast<uint32_t>(magnitude);
    const int field = static_cast<int>(bits >> 23);
    const uint32_t fraction = bits & 0x7FFFFF;
    // Normal floats have a hidden top bit. Subnormals (field 0) lack it and use the exponent of
    // field 1. For 2.5 the field is 128, the mantissa 10485760 and the power -22. The sign bit
    // must be clear, or it would end up in the field.
    const uint64_t mantissa = field == 0 ? fraction : (fraction | 0x800000u);
    const int two_power = (field == 0 ? 1 : field) - 150;
    WholeNumber value(mantissa);
    if (two_power >= 0)
        value.multiply_by_power(2, two_power);
    else
        value.multiply_by_power(5, -two_power);
    return {value.digits(), two_power >= 0 ? 0 : two_power};
}

Decimal rounded_to_seven(Decimal exact) {
    std::string digits = exact.digits;
    // Keeps the value when seven digits remain: 12345678 with exponent 0 becomes seven digits with
    // exponent 1.
    int exponent = exact.exponent + static_cast<int>(digits.size()) - 7;
    // Short numbers are padded so that an eighth digit exists to round by.
    digits.resize(std::max<size_t>(digits.size(), 8), '0');
    const char eighth = digits[7];
    digits.resize(7);
    // The digits are exact, so the eighth alone decides, and a tie goes up in magnitude.
    if (eighth >= '5') {
        int at = 6;
        for (; at >= 0 && digits[static_cast<size_t>(at)] == '9'; --at)
            digits[static_cast<size_t>(at)] = '0';
        if (at < 0) {
            // Seven nines rounded up, as in 99999995, give 1 followed by zeros, one power higher.
            digits = "1000000";
            ++exponent;
        } else {
            ++digits[static_cast<size_t>(at)];
        }
    }
    while (digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    return {digits, exponent};
}

std::string reference_number_item(float value) {
    if (std::isnan(value))
        return " NAN ";
    const std::string sign = value < 0 ? "-" : " ";
    if (std::isinf(value))
        return sign + "INF ";
    // Also catches -0, which is shown without a sign.
    if (value == 0)
        return " 0 ";
    return concat(sign, magnitude_text(rounded_to_seven(exact_decimal(std::fabs(value)))), " ");
}

}  // namespace support
