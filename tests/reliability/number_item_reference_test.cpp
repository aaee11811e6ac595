// The exact reference of the number item, and the console layer's fast form
// against it: every counter value the fill shows near its turning points,
// and a stride through all 2^32 bit patterns.

#include "tests/support/number_reference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "front/number_item.h"
#include "tests/support/number_item_table.h"

namespace {

using support::Decimal;
using support::reference_number_item;

TEST(NumberItemReference, MatchesTheDocumentedTable) {
    for (const support::NumberItemCase& c : support::documented_number_items)
        EXPECT_EQ(reference_number_item(c.value), c.item) << testing::PrintToString(c);
}

TEST(NumberItemReference, ExpansionIsExact) {
    EXPECT_EQ(support::exact_decimal(16777215.0f), (Decimal{"16777215", 0}));
    EXPECT_EQ(support::exact_decimal(0.1f), (Decimal{"100000001490116119384765625", -27}));
    const Decimal smallest = support::exact_decimal(std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(smallest.digits.substr(0, 10), "1401298464");
    EXPECT_EQ(smallest.digits.size(), 105u);
    EXPECT_EQ(smallest.exponent, -149);
    EXPECT_EQ(support::rounded_to_seven(Decimal{"99999995", 0}), (Decimal{"1", 8}));
    EXPECT_EQ(support::rounded_to_seven(Decimal{"12345675", -7}), (Decimal{"1234568", -6}));
}

TEST(NumberItemReference, AgreesOnTheCountersOfTheFill) {
    front::NumberItemBuffer buffer;
    for (uint32_t n = 1; n <= 20000; ++n)
        ASSERT_EQ(front::number_item(static_cast<float>(n), buffer), reference_number_item(static_cast<float>(n))) << n;
    for (const uint32_t around : {99999u, 999999u, 9999999u, 16777216u}) {
        for (uint32_t n = around - 300; n <= around + 300; ++n) {
            const float value = static_cast<float>(n);
            ASSERT_EQ(front::number_item(value, buffer), reference_number_item(value)) << n;
        }
    }
}

// A prime stride, so that every exponent and digit pattern comes up,
// negative values, infinities and NaNs among them.
TEST(NumberItemReference, AgreesOnAStrideThroughEveryBitPattern) {
    constexpr uint64_t stride = 16411;
    front::NumberItemBuffer buffer;
    for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += stride) {
        const auto value = std::bit_cast<float>(static_cast<uint32_t>(bits));
        ASSERT_EQ(front::number_item(value, buffer), reference_number_item(value)) << "bits " << std::hex << bits;
    }
}

}  // namespace
