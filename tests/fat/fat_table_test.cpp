// FAT entries of every width, read and written through the sector cache.

#include <gtest/gtest.h>

#include "card_fixture.h"
#include "pc/fat/cluster_allocator.h"
#include "pc/fat/fat_table.h"
#include "pc/sim/faulty_device.h"
#include "pc/tools/borrowed_device.h"
#include "volume_probe.h"

namespace pc::fat::testing {
namespace {

TEST(FatTable, Fat12EntriesStraddlingSectorsKeepTheirNeighbours) {
    auto medium = tools::make_card(fat12_card(1024 * 1024, 1));
    VolumeProbe probe(*medium);
    FatTable& fat = probe.volume().fat();
    // Cluster 341's entry covers the last byte of FAT sector 0 and the first of sector 1.
    for (uint32_t cluster : {340u, 341u, 342u, 682u, 683u})
        ASSERT_TRUE(fat.set(cluster, 0xA00 + cluster).ok());
    ASSERT_TRUE(fat.set(341, 0x123).ok());
    ASSERT_TRUE(fat.flush().ok());
    VolumeProbe fresh(*medium);
    EXPECT_EQ(fresh.fat(340), 0xA00u + 340);
    EXPECT_EQ(fresh.fat(341), 0x123u);
    EXPECT_EQ(fresh.fat(342), 0xA00u + 342);
    EXPECT_EQ(fresh.fat(682), (0xA00u + 682) & 0xFFF);
    EXPECT_EQ(fresh.fat(683), (0xA00u + 683) & 0xFFF);
    EXPECT_EQ(fresh.fat(0), 0xFF8u);
    EXPECT_EQ(tools::check_volume(*medium), std::vector<std::string>{"5 lost clusters"});
}

TEST(FatTable, Fat32KeepsTheTopFourBitsOfAnEntry) {
    auto medium = tools::make_card(fat32_card());
    VolumeProbe probe(*medium);
    const Geometry& g = probe.geometry();
    const uint32_t offset = g.fat_sector(0, 0) * 512 + g.entry_offset(10);
    medium->bytes()[offset + 3] = 0xF0;
    VolumeProbe fresh(*medium);
    EXPECT_EQ(fresh.fat(10), 0u);  // the top bits are not part of the value
    fresh.set_fat(10, 0x0FFFFFFF);
    EXPECT_EQ(medium->bytes()[offset + 3], 0xFF);
    fresh.set_fat(10, 0);
    EXPECT_EQ(medium->bytes()[offset + 3], 0xF0);
}

TEST(FatTable, EvictedSectorsReachEveryCopy) {
    auto medium = tools::make_card(fat16_card());
    VolumeProbe probe(*medium);
    FatTable small(probe.volume().io(), probe.geometry(), 2);
    for (uint32_t cluster = 2; cluster < 2 + 256 * 4; cluster += 256)
        ASSERT_TRUE(small.set(cluster, 0xFFFF).ok());  // four sectors through a cache of two
    EXPECT_TRUE(small.dirty());
    ASSERT_TRUE(small.flush().ok());
    EXPECT_FALSE(small.dirty());
    EXPECT_EQ(tools::check_volume(*medium), std::vector<std::string>{"4 lost clusters"});
}

// The count of free entries sees what the cache holds changed and not yet
// written (a small cache, so that most sectors are read past it), the top
// four bits of a FAT32 entry are not part of its value, and the entries
// past the last cluster in the FAT's last sector do not count.
TEST(FatTable, CountsTheFreeEntriesAsTheyStandInTheCache) {
    struct Case {
        const char* name;
        tools::FormatOptions card;
    };
    for (const Case& c : {Case{"FAT12", fat12_card(1024 * 1024, 1)}, Case{"FAT16", fat16_card()},
                          Case{"FAT32", fat32_card()}}) {
        SCOPED_TRACE(c.name);
        auto medium = tools::make_card(c.card);
        VolumeProbe probe(*medium);
        const Geometry& g = probe.geometry();
        FatTable small(probe.volume().io(), g, 2);
        const uint32_t last = g.last_cluster();
        for (uint32_t cluster : {2u, 3u, 300u, last / 2, last})
            ASSERT_TRUE(small.set(cluster, 0x0FFFFFFF).ok());
        if (g.type == FatType::Fat32)
            medium->bytes()[g.fat_sector(0, 0) * 512 + g.entry_offset(10) + 3] = 0xF0;
        ASSERT_TRUE(small.dirty()) << "nothing left in the cache to be counted there";
        EXPECT_EQ(small.count_free().value(), g.cluster_count - 5);
    }
}

TEST(ClusterAllocator, TheSearchWrapsFromTheHintToTheStart) {
    auto medium = tools::make_card(fat12_card());
    VolumeProbe probe(*medium);
    const Geometry& g = probe.geometry();
    ClusterAllocator allocator(probe.volume().fat(), g, g.last_cluster() - 1);
    auto found = allocator.find_free();
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(**found, g.last_cluster() - 1);
    ASSERT_TRUE(allocator.take(**found, 0).ok());
    ASSERT_TRUE(allocator.take(*allocator.find_free().value(), **found).ok());
    EXPECT_EQ(*allocator.find_free().value(), 2u);
}

TEST(ClusterAllocator, AFullVolumeIsKnownFullUntilAClusterIsReleased) {
    auto medium = tools::make_card(fat12_card());
    VolumeProbe probe(*medium);
    const Geometry& g = probe.geometry();
    for (uint32_t c = 2; c <= g.last_cluster(); ++c)
        ASSERT_TRUE(probe.volume().fat().set(c, 0xFFF).ok());
    ClusterAllocator allocator(probe.volume().fat(), g, 2);
    EXPECT_FALSE(*allocator.find_free());
    ASSERT_TRUE(probe.volume().fat().set(50, 0).ok());
    EXPECT_FALSE(*allocator.find_free());
    allocator.released(1);
    EXPECT_EQ(*allocator.find_free().value(), 50u);
}

// Filled from the start to the last cluster through a FAT cache too small
// to hold the table: knowing the volume full then takes no FAT sector.
TEST(ClusterAllocator, AVolumeFilledToItsEndIsKnownFullWithoutASecondPass) {
    auto medium = tools::make_card(fat16_card(4 * 1024 * 1024));
    VolumeProbe probe(*medium);
    const Geometry& g = probe.geometry();
    auto faults = std::make_shared<sim::MediumFaults>();
    sim::FaultyDevice device(tools::borrowed_device(*medium), faults);
    VolumeIo io(tools::borrowed_device(device), 0, g.total_sectors);
    FatTable fat(io, g, 2);
    ClusterAllocator allocator(fat, g, 2);
    for (uint32_t previous = 0; previous != g.last_cluster();) {
        const auto found = allocator.find_free();
        ASSERT_TRUE(found.ok() && *found);
        ASSERT_TRUE(allocator.take(**found, previous).ok());
        previous = **found;
    }
    faults->unreadable = true;
    const auto full = allocator.find_free();
    ASSERT_TRUE(full.ok()) << "the FAT was read again";
    EXPECT_FALSE(*full);
}

}  // namespace
}  // namespace pc::fat::testing
