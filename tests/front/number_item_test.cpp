#include "front/number_item.h"
#include "tests/support/concat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using front::number_item;

struct ItemCase {
    float value;
    const char* item;
};

void PrintTo(const ItemCase& c, std::ostream* os) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g -> \"%s\"", static_cast<double>(c.value), c.item);
    *os << text;
}

class NumberItemTable : public testing::TestWithParam<ItemCase> {};

TEST_P(NumberItemTable, ShowsTheItem) {
    EXPECT_EQ(number_item(GetParam().value), GetParam().item);
}

INSTANTIATE_TEST_SUITE_P(ConsoleTable, NumberItemTable, testing::Values(
    ItemCase{0.0f, " 0 "},
    ItemCase{1.0f, " 1 "},
    ItemCase{9.0f, " 9 "},
    ItemCase{10.0f, " 10 "},
    ItemCase{512.0f, " 512 "},
    ItemCase{65535.0f, " 65535 "},
    ItemCase{1000000.0f, " 1000000 "},
    ItemCase{9999999.0f, " 9999999 "},
    ItemCase{10000000.0f, " 1E+07 "},
    ItemCase{12345678.0f, " 1.234568E+07 "},
    ItemCase{16777215.0f, " 1.677722E+07 "},
    ItemCase{16777216.0f, " 1.677722E+07 "},
    ItemCase{-2.5f, "-2.5 "},
    ItemCase{0.1f, " .1 "},
    ItemCase{0.0012f, " .0012 "},
    ItemCase{0.0000001f, " .0000001 "},
    ItemCase{0.00000001f, " 1E-08 "},
    ItemCase{0.001234567f, " 1.234567E-03 "}));

// Exact halves at the eighth digit go up, where round-half-even (printf's
// rule on exact ties) would keep the even seventh digit.
INSTANTIATE_TEST_SUITE_P(HalvesGoAwayFromZero, NumberItemTable, testing::Values(
    ItemCase{10000005.0f, " 1.000001E+07 "},
    ItemCase{10000015.0f, " 1.000002E+07 "},
    ItemCase{1048576.5f, " 1048577 "},
    ItemCase{-1048576.5f, "-1048577 "},
    ItemCase{4194304.5f, " 4194305 "},
    ItemCase{8388607.5f, " 8388608 "},
    ItemCase{-16777215.0f, "-1.677722E+07 "}));

// The eighth digit of the exact expansion decides, not the eighth digit of a
// shorter form: 0.10000965f is 0.10000964999..., whose shortest form ends in
// 5; 0.10144905f is 0.10144905000..., a hair above the half.
INSTANTIATE_TEST_SUITE_P(ExactExpansionDecides, NumberItemTable, testing::Values(
    ItemCase{0.10000965f, " .1000096 "},
    ItemCase{0.10144905f, " .1014491 "},
    ItemCase{1.9262225e36f, " 1.926222E+36 "},
    ItemCase{1.0000001f, " 1 "},
    ItemCase{0.00000009999999f, " 9.999999E-08 "}));

// Carries through nines can move a number across the fixed/exponent border.
INSTANTIATE_TEST_SUITE_P(NotationBorders, NumberItemTable, testing::Values(
    ItemCase{9999999.5f, " 1E+07 "},
    ItemCase{999999.94f, " 999999.9 "},
    ItemCase{999999.97f, " 1000000 "},
    ItemCase{1234567.0f, " 1234567 "},
    ItemCase{1.234567f, " 1.234567 "},
    ItemCase{0.1234567f, " .1234567 "},
    ItemCase{0.01234567f, " 1.234567E-02 "},
    ItemCase{0.0000012f, " .0000012 "},
    ItemCase{0.00000012f, " 1.2E-07 "},
    ItemCase{-0.001f, "-.001 "},
    ItemCase{-99.99f, "-99.99 "},
    ItemCase{123.456f, " 123.456 "},
    ItemCase{1e10f, " 1E+10 "},
    ItemCase{1e-10f, " 1E-10 "}));

INSTANTIATE_TEST_SUITE_P(ExtremeMagnitudes, NumberItemTable, testing::Values(
    ItemCase{std::numeric_limits<float>::max(), " 3.402823E+38 "},
    ItemCase{-std::numeric_limits<float>::max(), "-3.402823E+38 "},
    ItemCase{1e38f, " 1E+38 "},
    ItemCase{std::numeric_limits<float>::min(), " 1.175494E-38 "},
    ItemCase{1.1754942e-38f, " 1.175494E-38 "},
    ItemCase{std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
    ItemCase{-std::numeric_limits<float>::denorm_min(), "-1.401298E-45 "},
    ItemCase{-0.0f, " 0 "}));

INSTANTIATE_TEST_SUITE_P(NotANumber, NumberItemTable, testing::Values(
    ItemCase{std::numeric_limits<float>::infinity(), " INF "},
    ItemCase{-std::numeric_limits<float>::infinity(), "-INF "},
    ItemCase{std::numeric_limits<float>::quiet_NaN(), " NAN "}));

// The block counter of the fill: every whole number up to 9,999,999 shows as
// its plain digits.
TEST(NumberItem, WholeNumbersUpToSevenDigitsShowPlain) {
    for (uint32_t n = 1; n < 10'000'000; n += 997) {
        ASSERT_EQ(number_item(static_cast<float>(n)), support::concat(" ", std::to_string(n), " ")) << n;
    }
    for (uint32_t n = 9'999'990; n < 10'000'000; ++n) {
        ASSERT_EQ(number_item(static_cast<float>(n)), support::concat(" ", std::to_string(n), " ")) << n;
    }
}

// A decimal number: digits × 10^exponent, digits without leading zeros.
struct Decimal {
    std::string digits;
    int exponent = 0;
    bool operator==(const Decimal&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Decimal& d) {
    return os << d.digits << "e" << d.exponent;
}

// The exact value of a positive finite float, from its bits: mantissa × 2^k,
// worked out in base 10^9 limbs (least significant first). For k < 0 the
// value is mantissa × 5^-k × 10^k.
Decimal exact_value(float magnitude) {
    constexpr uint64_t limb_base = 1'000'000'000;
    const auto bits = std::bit_cast<uint32_t>(magnitude);
    const int field = static_cast<int>(bits >> 23);
    const uint32_t fraction = bits & 0x7fffff;
    const uint64_t mantissa = field == 0 ? fraction : (fraction | 0x800000u);
    const int two_power = (field == 0 ? 1 : field) - 150;

    std::vector<uint64_t> limbs{mantissa % limb_base, mantissa / limb_base};
    const auto multiply = [&](uint64_t factor) {
        uint64_t carry = 0;
        for (uint64_t& limb : limbs) {
            const uint64_t product = limb * factor + carry;
            limb = product % limb_base;
            carry = product / limb_base;
        }
        for (; carry != 0; carry /= limb_base) {
            limbs.push_back(carry % limb_base);
        }
    };
    const auto multiply_power = [&](uint64_t base, int chunk, int count) {
        uint64_t chunk_factor = 1;
        for (int i = 0; i < chunk; ++i) {
            chunk_factor *= base;
        }
        for (; count >= chunk; count -= chunk) {
            multiply(chunk_factor);
        }
        for (; count > 0; --count) {
            multiply(base);
        }
    };
    if (two_power >= 0) {
        multiply_power(2, 29, two_power);
    } else {
        multiply_power(5, 13, -two_power);
    }

    std::string text;
    for (auto limb = limbs.rbegin(); limb != limbs.rend(); ++limb) {
        char part[16];
        std::snprintf(part, sizeof part, "%09llu", static_cast<unsigned long long>(*limb));
        text += part;
    }
    return {text.substr(text.find_first_not_of('0')), two_power >= 0 ? 0 : two_power};
}

// Seven significant digits by the rule: the eighth digit alone decides, 5 or
// more raises the seventh; then trailing zeros go into the exponent.
Decimal rounded_to_seven(Decimal exact) {
    std::string digits = exact.digits;
    int exponent = exact.exponent + static_cast<int>(digits.size()) - 7;
    digits.resize(std::max<size_t>(digits.size(), 8), '0');
    const char eighth = digits[7];
    digits.resize(7);
    if (eighth >= '5') {
        int i = 6;
        for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i) {
            digits[static_cast<size_t>(i)] = '0';
        }
        if (i < 0) {
            digits = "1000000";
            ++exponent;
        } else {
            ++digits[static_cast<size_t>(i)];
        }
    }
    while (digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    return {digits, exponent};
}

// What the magnitude text of an item says, read back character by character.
struct ReadItem {
    Decimal number;
    bool exponent_form = false;
};

ReadItem read_magnitude(const std::string& body) {
    const size_t e = body.find('E');
    if (e != std::string::npos) {
        const std::string mantissa = body.substr(0, e);
        const std::string power = body.substr(e + 1);
        EXPECT_EQ(power.size(), 3u) << body;
        EXPECT_TRUE(power[0] == '+' || power[0] == '-') << body;
        EXPECT_TRUE(mantissa.size() == 1 || (mantissa.size() > 2 && mantissa[1] == '.')) << body;
        const std::string digits = mantissa.size() == 1 ? mantissa : mantissa[0] + mantissa.substr(2);
        const int x = std::stoi(power);
        return {{digits, x - static_cast<int>(digits.size()) + 1}, true};
    }
    const size_t point = body.find('.');
    if (point == std::string::npos) {
        const size_t last = body.find_last_not_of('0');
        return {{body.substr(0, last + 1), static_cast<int>(body.size() - last - 1)}, false};
    }
    EXPECT_NE(body[0], '0') << body;
    std::string digits = body.substr(0, point) + body.substr(point + 1);
    digits.erase(0, digits.find_first_not_of('0'));
    return {{digits, -static_cast<int>(body.size() - point - 1)}, false};
}

void expect_item_follows_rule(float value) {
    const std::string item = number_item(value);
    ASSERT_GE(item.size(), 3u) << value;
    ASSERT_LE(item.size(), 14u) << item;
    EXPECT_EQ(item.front(), value < 0 ? '-' : ' ') << item;
    EXPECT_EQ(item.back(), ' ') << item;

    const Decimal expected = rounded_to_seven(exact_value(std::fabs(value)));
    const int n = static_cast<int>(expected.digits.size());
    const bool fixed = expected.exponent >= -7 && n + expected.exponent <= 7;
    const ReadItem read = read_magnitude(item.substr(1, item.size() - 2));
    EXPECT_EQ(read.number, expected) << item;
    EXPECT_EQ(read.exponent_form, !fixed) << item;
}

TEST(NumberItem, SampledFloatsFollowTheRoundingRule) {
    constexpr uint64_t stride = 16411;  // prime, so every exponent and digit pattern comes up
    for (uint64_t bits = 1; bits < (uint64_t{1} << 32); bits += stride) {
        const auto value = std::bit_cast<float>(static_cast<uint32_t>(bits));
        if (std::isfinite(value) && value != 0) {
            expect_item_follows_rule(value);
        }
    }
}

// The reference against itself on values whose digits are known.
TEST(NumberItem, ReferenceExpansionIsExact) {
    EXPECT_EQ(exact_value(16777215.0f), (Decimal{"16777215", 0}));
    EXPECT_EQ(exact_value(0.1f), (Decimal{"100000001490116119384765625", -27}));
    const Decimal smallest = exact_value(std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(smallest.digits.substr(0, 10), "1401298464");
    EXPECT_EQ(smallest.digits.size(), 105u);
    EXPECT_EQ(rounded_to_seven(Decimal{"99999995", 0}), (Decimal{"1", 8}));
}

}  // namespace
