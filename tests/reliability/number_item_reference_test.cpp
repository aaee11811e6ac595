// The console layer's number item against the slow exact reference: the
// documented table, every counter value the fill can show near its
// turning points, and a stride through all 2^32 bit patterns.

#include <gtest/gtest.h>

#include <cstring>

#include "front/number_item.h"
#include "tests/reliability/number_reference.h"

namespace reliability {
namespace {

float from_bits(uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(NumberItemReference, MatchesTheTableOfTheRules) {
    const std::pair<float, const char*> table[] = {
        {0.0f, " 0 "},           {1.0f, " 1 "},           {9.0f, " 9 "},
        {10.0f, " 10 "},         {512.0f, " 512 "},       {65535.0f, " 65535 "},
        {1000000.0f, " 1000000 "}, {9999999.0f, " 9999999 "}, {10000000.0f, " 1E+07 "},
        {12345678.0f, " 1.234568E+07 "}, {16777215.0f, " 1.677722E+07 "}, {16777216.0f, " 1.677722E+07 "},
        {-2.5f, "-2.5 "},        {0.1f, " .1 "},          {0.0012f, " .0012 "},
        {0.0000001f, " .0000001 "}, {0.00000001f, " 1E-08 "}, {0.001234567f, " 1.234567E-03 "},
    };
    for (const auto& [value, item] : table) {
        EXPECT_EQ(reference_number_item(value), item) << value;
        EXPECT_EQ(front::number_item(value), item) << value;
    }
}

TEST(NumberItemReference, AgreesOnTheCountersOfTheFill) {
    for (uint32_t n = 1; n <= 20000; ++n)
        ASSERT_EQ(front::number_item(static_cast<float>(n)), reference_number_item(static_cast<float>(n))) << n;
    for (const uint32_t around : {99999u, 999999u, 9999999u, 16777216u}) {
        for (uint32_t n = around - 300; n <= around + 300; ++n) {
            const float value = static_cast<float>(n);
            ASSERT_EQ(front::number_item(value), reference_number_item(value)) << n;
        }
    }
}

TEST(NumberItemReference, AgreesOnAStrideThroughEveryBitPattern) {
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521) {
        const float value = from_bits(static_cast<uint32_t>(bits));
        ASSERT_EQ(front::number_item(value), reference_number_item(value)) << "bits " << std::hex << bits;
    }
}

}  // namespace
}  // namespace reliability
