// The console layer's number item: the documented table, the rounding and
// notation borders, and the counter values of the fill.

#include "front/number_item.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/concat.h"
#include "tests/support/number_item_table.h"

namespace {

using front::number_item;
using ItemCase = support::NumberItemCase;

class NumberItemTable : public testing::TestWithParam<ItemCase> {};

TEST_P(NumberItemTable, ShowsTheItem) {
    front::NumberItemBuffer buffer;
    EXPECT_EQ(number_item(GetParam().value, buffer), GetParam().item);
}

INSTANTIATE_TEST_SUITE_P(ConsoleTable, NumberItemTable, testing::ValuesIn(support::documented_number_items),
                         support::CaseName());

// Exact halves at the eighth digit go up, where round-half-even (printf's
// rule on exact ties) would keep the even seventh digit.
INSTANTIATE_TEST_SUITE_P(HalvesGoAwayFromZero, NumberItemTable, testing::Values(
    ItemCase{10000005.0f, " 1.000001E+07 "},
    ItemCase{10000015.0f, " 1.000002E+07 "},
    ItemCase{1048576.5f, " 1048577 "},
    ItemCase{-1048576.5f, "-1048577 "},
    ItemCase{4194304.5f, " 4194305 "},
    ItemCase{8388607.5f, " 8388608 "},
    ItemCase{-16777215.0f, "-1.677722E+07 "}),
    support::CaseName());

// The eighth digit of the exact expansion decides, not the eighth digit of a
// shorter form: 0.10000965f is 0.10000964999..., whose shortest form ends in
// 5; 0.10144905f is 0.10144905000..., a hair above the half.
INSTANTIATE_TEST_SUITE_P(ExactExpansionDecides, NumberItemTable, testing::Values(
    ItemCase{0.10000965f, " .1000096 "},
    ItemCase{0.10144905f, " .1014491 "},
    ItemCase{1.9262225e36f, " 1.926222E+36 "},
    ItemCase{1.0000001f, " 1 "},
    ItemCase{0.00000009999999f, " 9.999999E-08 "}),
    support::CaseName());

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
    ItemCase{1e-10f, " 1E-10 "}),
    support::CaseName());

INSTANTIATE_TEST_SUITE_P(ExtremeMagnitudes, NumberItemTable, testing::Values(
    ItemCase{std::numeric_limits<float>::max(), " 3.402823E+38 "},
    ItemCase{-std::numeric_limits<float>::max(), "-3.402823E+38 "},
    ItemCase{1e38f, " 1E+38 "},
    ItemCase{std::numeric_limits<float>::min(), " 1.175494E-38 "},
    ItemCase{1.1754942e-38f, " 1.175494E-38 "},
    ItemCase{std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
    ItemCase{-std::numeric_limits<float>::denorm_min(), "-1.401298E-45 "},
    ItemCase{-0.0f, " 0 "}),
    support::CaseName());

INSTANTIATE_TEST_SUITE_P(NotANumber, NumberItemTable, testing::Values(
    ItemCase{std::numeric_limits<float>::infinity(), " INF "},
    ItemCase{-std::numeric_limits<float>::infinity(), "-INF "},
    ItemCase{std::numeric_limits<float>::quiet_NaN(), " NAN "}),
    support::CaseName());

// The block counter of the fill: every whole number up to 9,999,999 shows as
// its plain digits.
TEST(NumberItem, WholeNumbersUpToSevenDigitsShowPlain) {
    front::NumberItemBuffer buffer;
    for (uint32_t n = 1; n < 10'000'000; n += 997) {
        ASSERT_EQ(number_item(static_cast<float>(n), buffer), support::concat(" ", std::to_string(n), " ")) << n;
    }
    for (uint32_t n = 9'999'990; n < 10'000'000; ++n) {
        ASSERT_EQ(number_item(static_cast<float>(n), buffer), support::concat(" ", std::to_string(n), " ")) << n;
    }
}

// One buffer for a run of items, as the console keeps it: numbers one up
// from the one before, across carries, the growth to one more digit, zero
// from below and the notation border; any other item in between leaves
// nothing behind.
struct CountingCase {
    const char* name;
    float first;
    int count;
};

class NumberItemCounting : public testing::TestWithParam<CountingCase> {};

TEST_P(NumberItemCounting, ShowsWhatAFreshRoomShows) {
    front::NumberItemBuffer kept;
    float value = GetParam().first;
    for (int i = 0; i < GetParam().count; ++i, value += 1.0f) {
        front::NumberItemBuffer fresh;
        const std::string expected(number_item(value, fresh));
        ASSERT_EQ(number_item(value, kept), expected) << value;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, NumberItemCounting, testing::Values(
    CountingCase{"FromOne", 1.0f, 1200},
    CountingCase{"ThroughNines", 99'990.0f, 20},
    CountingCase{"AcrossZero", -12.0f, 25},
    CountingCase{"FromNegativeZero", -0.0f, 12},
    CountingCase{"Halves", 8.5f, 4},
    CountingCase{"ToTheNotationBorder", 9'999'995.0f, 8}),
    [](const testing::TestParamInfo<CountingCase>& info) { return std::string(info.param.name); });

TEST(NumberItemCounting, OtherItemsBetweenAreNotCountedOn) {
    front::NumberItemBuffer buffer;
    EXPECT_EQ(number_item(41.0f, buffer), " 41 ");
    EXPECT_EQ(number_item(-41.0f, buffer), "-41 ");
    EXPECT_EQ(number_item(-40.0f, buffer), "-40 ");
    EXPECT_EQ(number_item(0.5f, buffer), " .5 ");
    EXPECT_EQ(number_item(1.5f, buffer), " 1.5 ");
    EXPECT_EQ(number_item(9.0f, buffer), " 9 ");
    EXPECT_EQ(number_item(9.0f, buffer), " 9 ");
    EXPECT_EQ(number_item(10.0f, buffer), " 10 ");
}

}  // namespace
