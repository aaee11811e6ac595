// Cluster arithmetic, boot sector parsing and MBR lookup, case by case.

#include <gtest/gtest.h>

#include <cstring>

#include "pc/fat/geometry.h"
#include "pc/fat/on_disk.h"
#include "pc/fat/partition_table.h"

namespace pc::fat {
namespace {

// The type rests on the cluster count alone, so the cases sit on both sides of each boundary: 4084
// is the last FAT12 count and 4085 the first FAT16 one, 65524 the last FAT16 count and 65525 the
// first FAT32 one.
TEST(FatType, FollowsTheClusterCount) {
    struct Case {
        uint64_t clusters;
        FatType type;
    };
    for (const Case& c : {Case{1, FatType::Fat12}, Case{4084, FatType::Fat12}, Case{4085, FatType::Fat16},
                          Case{65524, FatType::Fat16}, Case{65525, FatType::Fat32},
                          Case{0x0FFFFFF5, FatType::Fat32}})
        EXPECT_EQ(fat_type_for_cluster_count(c.clusters), c.type) << c.clusters;
}

TEST(FatType, EntryOffsetsAndEndMarks) {
    struct Case {
        FatType type;
        uint32_t cluster;
        uint32_t offset;
        uint32_t end_mark;
    };
    // A FAT12 entry takes a byte and a half, so its offset is cluster + cluster / 2: 341 + 170 =
    // 511, an entry that starts in the last byte of a 512-byte sector and ends in the next. FAT16
    // offsets are twice the cluster number, FAT32 offsets four times.
    for (const Case& c : {Case{FatType::Fat12, 2, 3, 0xFFF}, Case{FatType::Fat12, 3, 4, 0xFFF},
                          Case{FatType::Fat12, 341, 511, 0xFFF}, Case{FatType::Fat16, 300, 600, 0xFFFF},
                          Case{FatType::Fat32, 300, 1200, 0x0FFFFFFF}}) {
        Geometry g;
        g.type = c.type;
        EXPECT_EQ(g.entry_offset(c.cluster), c.offset);
        EXPECT_EQ(g.end_of_chain_mark(), c.end_mark);
        // Any of the eight highest values ends a chain. For FAT12, 0xFFF with the low three bits
        // cleared is 0xFF8, the lowest end mark; one less is 0xFF7, which must not pass for an
        // end.
        EXPECT_TRUE(g.is_end_of_chain(c.end_mark & ~7u));
        EXPECT_FALSE(g.is_end_of_chain((c.end_mark & ~7u) - 1));  // a bad cluster
    }
}

// A FAT16 boot sector as mkfs.fat writes one for a 32 MiB image.
Fat16BootSector fat16_boot() {
    Fat16BootSector boot;
    boot.bpb.jump = {0xEB, 0x3C, 0x90};
    boot.bpb.bytes_per_sector.set(512);
    boot.bpb.sectors_per_cluster = 4;
    boot.bpb.reserved_sectors.set(4);
    boot.bpb.fat_count = 2;
    boot.bpb.root_entry_count.set(512);
    // 65536 sectors do not fit in 16 bits, so the 16-bit count is zero and the 32-bit one holds
    // the total.
    boot.bpb.total_sectors_16.set(0);
    boot.bpb.total_sectors_32.set(65536);
    boot.bpb.media = 0xF8;
    boot.bpb.fat_size_16.set(64);
    boot.signature.set(boot_signature);
    return boot;
}

// Takes any of the on-disk records. What the record does not cover stays zero, and the record must
// not be larger than 512 bytes.
std::array<uint8_t, 512> bytes(const auto& boot) {
    std::array<uint8_t, 512> sector{};
    std::memcpy(sector.data(), &boot, sizeof boot);
    return sector;
}

TEST(BootSector, AFat16LayoutIsWorkedOut) {
    const std::optional<Geometry> g = parse_boot_sector(bytes(fat16_boot()));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->type, FatType::Fat16);
    EXPECT_EQ(g->root_dir_sector, 4u + 2 * 64);
    EXPECT_EQ(g->root_dir_sectors, 32u);
    EXPECT_EQ(g->first_data_sector, 4u + 128 + 32);
    // 65372 sectors remain after the system area, which makes 16343 clusters of four sectors, well
    // inside the FAT16 range.
    EXPECT_EQ(g->cluster_count, (65536u - 164) / 4);
    EXPECT_EQ(g->cluster_sector(2), 164u);
    EXPECT_EQ(g->fat_sector(1, 3), 4u + 64 + 3);
}

TEST(BootSector, AFat32LayoutIsWorkedOut) {
    Fat32BootSector boot;
    boot.bpb = fat16_boot().bpb;
    boot.bpb.sectors_per_cluster = 1;
    boot.bpb.reserved_sectors.set(32);
    // A zero root entry count and a zero 16-bit FAT size are what a FAT32 volume has here; its FAT
    // size and root cluster come from the extended fields.
    boot.bpb.root_entry_count.set(0);
    boot.bpb.fat_size_16.set(0);
    boot.bpb.total_sectors_32.set(131072);
    boot.ext.fat_size_32.set(1009);
    boot.ext.root_cluster.set(2);
    boot.ext.fs_info_sector.set(1);
    const std::optional<Geometry> g = parse_boot_sector(bytes(boot));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->type, FatType::Fat32);
    EXPECT_EQ(g->first_data_sector, 32u + 2 * 1009);
    // 129022 clusters, above the FAT32 boundary; the 1009 FAT sectors hold 129152 entries of four
    // bytes, enough for them.
    EXPECT_EQ(g->cluster_count, 131072u - 2050);
    EXPECT_EQ(g->root_cluster, 2u);
    EXPECT_EQ(g->fs_info_sector, 1u);
}

TEST(BootSector, WhatIsNoUsableVolumeIsRefused) {
    struct Case {
        const char* name;
        void (*damage)(Fat16BootSector&);
    };
    // The numbers are picked against the layout of fat16_boot(): 31 FAT sectors hold only 7936
    // entries for over 16000 clusters, and 164 sectors are just the reserved, FAT and root
    // sectors, with none left for data.
    const Case cases[] = {
        {"no jump", [](Fat16BootSector& b) { b.bpb.jump[0] = 0; }},
        {"1024-byte sectors", [](Fat16BootSector& b) { b.bpb.bytes_per_sector.set(1024); }},
        {"no sectors per cluster", [](Fat16BootSector& b) { b.bpb.sectors_per_cluster = 0; }},
        {"6 sectors per cluster", [](Fat16BootSector& b) { b.bpb.sectors_per_cluster = 6; }},
        {"no reserved sector", [](Fat16BootSector& b) { b.bpb.reserved_sectors.set(0); }},
        {"no FAT", [](Fat16BootSector& b) { b.bpb.fat_count = 0; }},
        {"zero-sized FAT", [](Fat16BootSector& b) { b.bpb.fat_size_16.set(0); }},
        {"FAT too small", [](Fat16BootSector& b) { b.bpb.fat_size_16.set(31); }},
        {"no sectors", [](Fat16BootSector& b) { b.bpb.total_sectors_32.set(0); }},
        {"all system area", [](Fat16BootSector& b) { b.bpb.total_sectors_32.set(164); }},
        {"no root entries", [](Fat16BootSector& b) { b.bpb.root_entry_count.set(0); }},
        {"FAT32 cluster count with a fixed root",
         [](Fat16BootSector& b) {
             // 70000 - (4 + 2 * 600 + 32) leaves 68764 clusters, a FAT32 count. 600 FAT sectors
             // would hold enough entries even at four bytes each, so the refusal cannot come from
             // a short FAT.
             b.bpb.sectors_per_cluster = 1;
             b.bpb.total_sectors_32.set(70000);
             b.bpb.fat_size_16.set(600);
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from a sound sector, so that damages do not add up.
        Fat16BootSector boot = fat16_boot();
        c.damage(boot);
        EXPECT_FALSE(parse_boot_sector(bytes(boot))) << c.name;
    }
}

// Every listed partition counts, whatever its type ID: the volume is
// found by its boot sector.
TEST(PartitionTable, ListsTheEntriesInTableOrderWithoutTheEmptyOnes) {
    MasterBootRecord mbr;
    const struct {
        uint8_t type;
        // Only the second entry is usable: the first has type 0, the third starts at sector 0 and
        // the fourth has no sectors.
        uint32_t first, count;
    } entries[] = {{0x00, 100, 100}, {0x83, 200, 150}, {0x0C, 0, 1002}, {0x07, 400, 0}};
    for (size_t i = 0; i < 4; ++i) {
        mbr.partitions[i].type = entries[i].type;
        mbr.partitions[i].first_lba.set(entries[i].first);
        mbr.partitions[i].sector_count.set(entries[i].count);
    }
    mbr.signature.set(boot_signature);
    EXPECT_EQ(listed_partitions(bytes(mbr)), (std::vector<PartitionExtent>{{200, 150}}));
    // Mends the first and the last entry; the third still starts at sector 0 and stays out.
    mbr.partitions[0].type = 0x06;
    mbr.partitions[3].sector_count.set(5);
    EXPECT_EQ(listed_partitions(bytes(mbr)), (std::vector<PartitionExtent>{{100, 100}, {200, 150}, {400, 5}}));
}

TEST(PartitionTable, ASectorWithoutTheSignatureIsNoTable) {
    MasterBootRecord mbr;
    // The entry is otherwise a usable one, so the lack of a signature alone has to empty the list.
    mbr.partitions[0].type = 0x06;
    mbr.partitions[0].first_lba.set(2048);
    mbr.partitions[0].sector_count.set(2048);
    EXPECT_TRUE(listed_partitions(bytes(mbr)).empty());
}

}  // namespace
}  // namespace pc::fat
