/*
 * Builds a partition sector in memory and checks which entry numbers primary_partition turns into
 * an extent. The sample has two usable entries and two that must give nothing, and the same sector
 * with a broken signature must give nothing at all.
 */
#include "pc/fat/partition_table.h"
#include "pc/sector_device.h"

#include <gtest/gtest.h>

#include <array>

namespace pc::host {
namespace {

using Sector = std::array<uint8_t, sector_size>;

void put_entry(Sector& sector, int number, uint8_t type, uint32_t first, uint32_t count) {
    // Entries count from 1 and take 16 bytes each: number 4 starts at 0x1BE + 48 = 0x1EE and ends
    // just before the signature at 0x1FE.
    uint8_t* entry = sector.data() + 0x1BE + (number - 1) * 16;
    entry[4] = type;
    for (int i = 0; i < 4; ++i) {
        entry[8 + i] = static_cast<uint8_t>(first >> (8 * i));
        entry[12 + i] = static_cast<uint8_t>(count >> (8 * i));
    }
}

Sector sample_mbr() {
    Sector sector{};
    put_entry(sector, 1, 0x06, 63, 1000);
    // Four different bytes in the start sector show up a wrong byte order, which 63 would not show
    // as clearly.
    put_entry(sector, 2, 0x0C, 0x01020304, 5000);
    put_entry(sector, 3, 0x00, 9000, 10);  // unused type
    put_entry(sector, 4, 0x0B, 9000, 0);   // no sectors
    sector[0x1FE] = 0x55;
    sector[0x1FF] = 0xAA;
    return sector;
}

TEST(MbrPartition, FindsWherePrimaryPartitionsLie) {
    const Sector sector = sample_mbr();
    const struct {
        int number;
        std::optional<fat::PartitionExtent> expected;
    } cases[] = {{1, fat::PartitionExtent{63, 1000}},
                 {2, fat::PartitionExtent{0x01020304, 5000}},
                 {3, std::nullopt},
                 {4, std::nullopt},
                 {0, std::nullopt},
                 {5, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(fat::primary_partition(sector, c.number), c.expected);
    }
}

TEST(MbrPartition, NeedsTheSignature) {
    Sector sector = sample_mbr();
    // Entry 1 stays intact, so only the signature can cause the refusal.
    sector[0x1FF] = 0x00;
    EXPECT_EQ(fat::primary_partition(sector, 1), std::nullopt);
}

}  // namespace
}  // namespace pc::host
