/*
 * Lays out master boot records in memory and checks how they are read. Small helpers start from a
 * zeroed sector with the boot signature and write single table entries into it. The tests hand the
 * sector to the fat functions, which answer in sectors, and to volume_extent, which answers in
 * bytes. Each test builds its own sector, so no order between tests matters.
 */
#include "pc/fat/partition_table.h"
#include "pc/host/volume_extent.h"
#include "pc/base/sector_device.h"

#include <gtest/gtest.h>

#include <array>

namespace pc::host {
namespace {

using Sector = std::array<uint8_t, sector_size>;

// Numbers count from 1: entry 1 lies at 0x1BE and entry 4 at 0x1EE, ending right before the
// signature at 0x1FE. The range is not checked, so callers must stay within 1 to 4. Bytes other
// than the type, start and count keep what they held.
void put_entry(Sector& sector, int number, uint8_t type, uint32_t first, uint32_t count) {
    uint8_t* entry = sector.data() + 0x1BE + (number - 1) * 16;
    entry[4] = type;
    // Both values are stored low byte first whatever the host's byte order: 0x01020304 becomes 04
    // 03 02 01.
    for (int i = 0; i < 4; ++i) {
        entry[8 + i] = static_cast<uint8_t>(first >> (8 * i));
        entry[12 + i] = static_cast<uint8_t>(count >> (8 * i));
    }
}

Sector signed_sector() {
    Sector sector{};
    sector[0x1FE] = 0x55;
    sector[0x1FF] = 0xAA;
    return sector;
}

Sector sample_mbr() {
    Sector sector = signed_sector();
    put_entry(sector, 1, 0x06, 63, 1000);
    put_entry(sector, 2, 0x0C, 0x01020304, 5000);
    put_entry(sector, 3, 0x00, 9000, 10);  // unused type
    put_entry(sector, 4, 0x0B, 9000, 0);   // no sectors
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
    // Entry 1 is still intact, so only the broken signature can lead to no answer.
    sector[0x1FF] = 0x00;
    EXPECT_EQ(fat::primary_partition(sector, 1), std::nullopt);
}

// Partition 1 runs 1000 sectors past the start of partition 2, which the
// table lists after it and partition 3 before both.
Sector overlapping_mbr() {
    Sector sector = signed_sector();
    put_entry(sector, 1, 0x06, 2048, 4000);
    put_entry(sector, 2, 0x06, 5048, 2000);
    // Covers sectors 100 to 2047, so it ends exactly where partition 1 starts and must not be
    // shortened.
    put_entry(sector, 3, 0x83, 100, 1948);
    return sector;
}

TEST(MbrPartition, APartitionEndsWhereTheNextListedOneStarts) {
    const Sector sector = overlapping_mbr();
    EXPECT_EQ(fat::primary_partition(sector, 1), (fat::PartitionExtent{2048, 3000}));
    // The list keeps the order of the table, not of the disk, and applies the same cut: 5048 -
    // 2048 leaves 3000 of partition 1's 4000 sectors.
    EXPECT_EQ(fat::listed_partitions(sector),
              (std::vector<fat::PartitionExtent>{{2048, 3000}, {5048, 2000}, {100, 1948}}));
}

TEST(MbrPartition, PartitionsThatShareSectorsAreFound) {
    const struct {
        const char* name;
        std::vector<std::array<uint32_t, 3>> entries;  // number, first, count
        // The partition that runs too far with its uncut extent, then the number and start of the
        // one it runs into.
        std::optional<fat::PartitionOverlap> expected;
    } cases[] = {
        {"apart", {{1, 2048, 2048}, {2, 4096, 100}, {4, 100, 1948}}, std::nullopt},
        {"into the next", {{1, 2048, 4000}, {2, 5048, 2000}}, fat::PartitionOverlap{1, {2048, 4000}, 2, 5048}},
        {"listed before it", {{1, 5048, 2000}, {2, 2048, 4000}}, fat::PartitionOverlap{2, {2048, 4000}, 1, 5048}},
        {"over two, the nearer named", {{1, 100, 9000}, {2, 6000, 10}, {3, 3000, 10}},
         fat::PartitionOverlap{1, {100, 9000}, 3, 3000}},
        {"one inside another", {{2, 2048, 8192}, {3, 4096, 8}}, fat::PartitionOverlap{2, {2048, 8192}, 3, 4096}},
        {"the same start", {{1, 2048, 10}, {2, 2048, 20}}, fat::PartitionOverlap{1, {2048, 10}, 2, 2048}},
        {"past 2 TiB", {{1, 0xFFFFF000, 0x2000}, {2, 0xFFFFFF00, 0x10}},
         fat::PartitionOverlap{1, {0xFFFFF000, 0x2000}, 2, 0xFFFFFF00}},
    };
    // The last row needs sums wider than 32 bits: 0xFFFFF000 + 0x2000 would wrap to 0x1000 and
    // hide the overlap. With equal starts the lower number is named first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sector sector = signed_sector();
        for (const auto& [number, first, count] : c.entries)
            put_entry(sector, static_cast<int>(number), 0x0C, first, count);
        EXPECT_EQ(fat::overlapping_partitions(sector), c.expected);
    }
}

// 2048 + 16384 = 18432, so the two partitions touch without a gap or an overlap.
Sector card_mbr() {
    Sector sector = signed_sector();
    put_entry(sector, 1, 0x06, 2048, 16384);
    put_entry(sector, 2, 0x01, 18432, 16384);
    return sector;
}

// Where a location's volume may lie on a card whose table lists two
// partitions of 8 MiB at sectors 2048 and 18432.
TEST(VolumeExtent, ReachesIntoNoPartitionButItsOwn) {
    constexpr uint64_t mib = 1 << 20;
    const Sector table = card_mbr();
    const struct {
        const char* name;
        MediumLocation location;
        VolumeExtent::Finding finding;
        uint64_t offset, bytes;
    } cases[] = {
        {"the whole card", {"card"}, VolumeExtent::Finding::Bounded, 0, whole_image},
        {"partition 1", {"card", 0, 1}, VolumeExtent::Finding::Bounded, mib, 8 * mib},
        {"partition 2", {"card", 0, 2}, VolumeExtent::Finding::Bounded, 9 * mib, 8 * mib},
        {"partition 3", {"card", 0, 3}, VolumeExtent::Finding::NoSuchPartition, 0, 0},
        {"an offset at partition 1", {"card", mib}, VolumeExtent::Finding::Bounded, mib, 8 * mib},
        {"an offset inside partition 1", {"card", 5 * mib}, VolumeExtent::Finding::Bounded, 5 * mib, 4 * mib},
        {"an offset before partition 1", {"card", 4096}, VolumeExtent::Finding::Bounded, 4096, mib - 4096},
        {"an offset past partition 2", {"card", 20 * mib}, VolumeExtent::Finding::Bounded, 20 * mib, whole_image},
    };
    // Partition 1 spans 1 to 9 MiB, so an offset of 5 MiB leaves 4 MiB, and one of 4096 bytes
    // stops at 1 MiB. Partition 2 ends at 17 MiB; at 20 MiB nothing follows, and the size stays
    // whole_image.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VolumeExtent extent = volume_extent(c.location, table);
        EXPECT_EQ(extent.finding, c.finding);
        if (c.finding == VolumeExtent::Finding::Bounded) {
            EXPECT_EQ(extent.offset, c.offset);
            EXPECT_EQ(extent.bytes, c.bytes);
        }
    }
}

TEST(VolumeExtent, AnOverlappingTableIsDamagedWhateverTheLocation) {
    Sector table = card_mbr();
    // Partition 1 now ends at sector 2048 + 32768 - 1 = 34815, well past the start of partition 2
    // at 18432.
    put_entry(table, 1, 0x06, 2048, 32768);
    for (const MediumLocation& location : {MediumLocation{"card"}, MediumLocation{"card", 0, 2},
                                           MediumLocation{"card", 1 << 20}}) {
        const VolumeExtent extent = volume_extent(location, table);
        EXPECT_EQ(extent.finding, VolumeExtent::Finding::OverlappingPartitions);
        EXPECT_EQ(extent.problem,
                  ": the partition table is damaged: partition 1 (sectors 2048 to 34815) runs into partition 2, "
                  "which starts at sector 18432; mend the table so that partition 1 ends before "
                  "sector 18432");
    }
}

// A FAT boot sector at the table's place, or a medium too short for one,
// lists no partitions: the offset's volume has the rest of the medium.
TEST(VolumeExtent, AMediumWithoutATableBoundsNothing) {
    // The card's table entries and signature stay in place, so the boot sector fields set below
    // must be what keeps them from being read as partitions.
    Sector boot = card_mbr();
    boot[0] = 0xEB, boot[1] = 0x3C, boot[2] = 0x90;
    boot[11] = 0x00, boot[12] = 0x02;  // 512 bytes a sector
    boot[13] = 4, boot[14] = 1, boot[16] = 2, boot[17] = 0x00, boot[18] = 0x02;
    boot[19] = 0x00, boot[20] = 0x40, boot[21] = 0xF8, boot[22] = 16;
    // Its first 100 bytes end before the table at byte 446. The span only views this array, which
    // therefore has to outlive the cases.
    const Sector short_table = card_mbr();
    const struct {
        const char* name;
        std::span<const uint8_t> table;
    } cases[] = {{"a boot sector", boot}, {"a short medium", std::span(short_table).first(100)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(volume_extent({"card", 1 << 20}, c.table).bytes, whole_image);
        EXPECT_EQ(volume_extent({"card", 0, 1}, c.table).finding, VolumeExtent::Finding::NoSuchPartition);
    }
}

}  // namespace
}  // namespace pc::host
