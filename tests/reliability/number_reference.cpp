/*
 * Writes a float as text without any floating-point formatting of the host. The sign, NaN and
 * infinity are settled first; the magnitude then becomes exact digits with a power of ten, is
 * rounded once to seven digits, loses its trailing zeros and is laid out plain or with an
 * exponent. As nothing is lost before that one rounding, no error can build up on the way.
 */
#include "tests/reliability/number_reference.h"
#include "tests/support/concat.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace reliability {

namespace {

// A whole number as decimal digits, the lowest first.
class Decimal {
public:
    explicit Decimal(uint32_t value) {
        do {
            digits_.push_back(static_cast<uint8_t>(value % 10));
            value /= 10;
        } while (value != 0);
    }
    // Long multiplication from the lowest digit up: 15 times 5 gives 5 carry 2, then 5 + 2 = 7, so
    // 75. What is left of the carry becomes new high digits.
    void multiply(uint32_t factor) {
        uint32_t carry = 0;
        for (uint8_t& digit : digits_) {
            const uint32_t product = digit * factor + carry;
            digit = static_cast<uint8_t>(product % 10);
            carry = product / 10;
        }
        for (; carry != 0; carry /= 10)
            digits_.push_back(static_cast<uint8_t>(carry % 10));
    }
    // The digits, the highest first.
    std::string text() const {
        std::string out;
        for (auto digit = digits_.rbegin(); digit != digits_.rend(); ++digit)
            out.push_back(static_cast<char>('0' + *digit));
        return out;
    }

private:
    std::vector<uint8_t> digits_;
};

struct Exact {
    std::string digits;  // no leading zero
    int exponent;        // the value is digits × 10^exponent
};

// mantissa × 2^power, written as digits × 10^exponent with nothing lost:
// 2^-k is 5^k × 10^-k.
Exact exact_decimal(float magnitude) {
    uint32_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>((bits >> 23) & 0xFF);
    uint32_t mantissa = bits & 0x7FFFFF;
    int power = -149;
    // A normal number has a leading 1 bit that is not stored; a subnormal has none and keeps the
    // power -149. For 0.5 the biased exponent is 126, so the mantissa is 2^23 and the power -24.
    if (biased != 0) {
        mantissa |= 0x800000;
        power = biased - 150;
    }
    Decimal value(mantissa);
    for (int i = 0; i < std::abs(power); ++i)
        value.multiply(power > 0 ? 2 : 5);
    return {value.text(), power > 0 ? 0 : power};
}

std::string magnitude_text(float magnitude) {
    if (magnitude == 0)
        return "0";
    const Exact exact = exact_decimal(magnitude);
    std::string digits = exact.digits;
    int exponent = exact.exponent;
    if (digits.size() > 7) {
        // The eighth digit alone decides, a half going up: 12345675 becomes 1234568 with the
        // exponent raised by 1 for the dropped digit.
        const bool up = digits[7] >= '5';
        exponent += static_cast<int>(digits.size()) - 7;
        digits.resize(7);
        if (up) {
            int at = 6;
            while (at >= 0 && digits[at] == '9')
                digits[at--] = '0';
            // All seven digits were 9: 99999995 becomes 1000000 with exponent 2, which is 10^8.
            if (at < 0) {
                digits = "1000000";
                ++exponent;
            } else {
                ++digits[at];
            }
        }
    }
    // The count of digits left decides the layout below, so the zeros must go first.
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    const int n = static_cast<int>(digits.size());
    // Plain form needs at most seven places after the point and at most seven before it. 16777216
    // rounds to 1677722 with exponent 1, eight places, and so is written 1.677722E+07.
    if (exponent >= -7 && n + exponent <= 7) {
        if (exponent >= 0)
            return digits + std::string(exponent, '0');
        if (exponent > -n)
            return digits.substr(0, n + exponent) + "." + digits.substr(n + exponent);
        // No zero stands before the point: digit 5 with exponent -2 gives ".05".
        return support::concat(".", std::string(-exponent - n, '0'), digits);
    }
    const int x = exponent + n - 1;
    std::string text = digits.substr(0, 1);
    if (n > 1)
        text += support::concat(".", digits.substr(1));
    text += x >= 0 ? "E+" : "E-";
    const std::string power = std::to_string(std::abs(x));
    return text + (power.size() == 1 ? "0" : "") + power;
}

}  // namespace

// Negative zero is not below zero and so comes out as " 0 ".
std::string reference_number_item(float value) {
    const std::string sign = value < 0 ? "-" : " ";
    if (std::isnan(value))
        return " NAN ";
    if (std::isinf(value))
        return sign + "INF ";
    return sign + magnitude_text(std::fabs(value)) + " ";
}

}  // namespace reliability
