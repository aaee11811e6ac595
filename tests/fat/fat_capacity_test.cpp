// Filling cards: the exact capacity, full directories, where clusters go,
// and what a fill costs in device requests.

#include <gtest/gtest.h>

#include "card_fixture.h"
#include "volume_probe.h"
#include "tests/support/concat.h"

namespace pc::fat::testing {
namespace {

// Appends 512-byte blocks until the card refuses one; the bytes written.
uint64_t fill(OpenFile& file) {
    const std::vector<uint8_t> block(512, ' ');
    uint64_t total = 0;
    // A full card shows as a short write and not as an error, so the loop ends at the first block
    // that isn't taken whole. A partial last block still counts in the total, and a real error
    // fails the test and ends the loop too.
    for (;;) {
        auto written = file.write(file.size(), block);
        EXPECT_TRUE(written.ok());
        if (!written.ok())
            return total;
        total += *written;
        if (*written < block.size())
            return total;
    }
}

TEST(FatCapacity, AVolumeTakesExactlyItsClustersThenWritesShort) {
    Card card = Card::formatted(fat12_card());
    const uint32_t clusters = VolumeProbe(*card.medium).geometry().cluster_count;
    ASSERT_EQ(clusters, 93u);
    EXPECT_EQ(tools::card_space(*card.medium)->free_clusters, 93u);
    auto file = card.drive->create({"DATA.FIL"}, 0);
    ASSERT_TRUE(file.ok());
    // 93 clusters of 512 bytes hold 47616 bytes; the data is 100 bytes longer, so the first write
    // must stop at 47616 and the next, at the end of the file, must take 0 without an error.
    const auto data = pattern(clusters * 512 + 100);
    EXPECT_EQ(*(*file)->write(0, data), clusters * 512);
    EXPECT_EQ(*(*file)->write((*file)->size(), data), 0u);
    ASSERT_TRUE((*file)->close().ok());
    EXPECT_EQ(card.get({"DATA.FIL"}), std::vector<uint8_t>(data.begin(), data.begin() + clusters * 512));
    EXPECT_EQ(card.problems(), std::vector<std::string>{});
    EXPECT_EQ(tools::card_space(*card.medium)->free_clusters, 0u);
}

TEST(FatCapacity, Fat32KeepsTheFreeCountThroughAFillAndATruncation) {
    Card card = Card::formatted(fat32_card());
    auto file = card.drive->create({"DATA.FIL"}, 0);
    ASSERT_TRUE(file.ok());
    // 100000 bytes need 196 clusters, the last one partly filled, so the free count has to fall by
    // that many.
    ASSERT_EQ(*(*file)->write(0, pattern(100000)), 100000u);
    ASSERT_TRUE((*file)->close().ok());
    ASSERT_TRUE(card.drive->flush().ok());
    EXPECT_EQ(card.problems(), std::vector<std::string>{});  // FSInfo included
    // Creating an existing name cuts the file to nothing, and the count must rise again as its
    // clusters are freed.
    auto again = card.drive->create({"DATA.FIL"}, 0);
    ASSERT_TRUE(again.ok());
    ASSERT_TRUE((*again)->close().ok());
    ASSERT_TRUE(card.drive->flush().ok());
    EXPECT_EQ(card.problems(), std::vector<std::string>{});
}

TEST(FatCapacity, AFullFixedRootRefusesANewEntry) {
    tools::FormatOptions options = fat12_card();
    options.root_entries = 16;
    Card card = Card::formatted(options);
    // The files are empty and take no clusters, so only the 16 root slots run out and the refusal
    // below can't come from a lack of space.
    for (int i = 0; i < 16; ++i)
        card.put({support::concat("F", std::to_string(i))}, {});
    auto refused = card.drive->create({"ONE.MOR"}, 0);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), IoError::dos(DosError::AccessDenied, DosError::CannotMakeDirectoryEntry));
    EXPECT_TRUE(card.drive->create({"F3"}, 0).ok());  // an existing name still works
}

TEST(FatCapacity, Fat32RootGrowsByAClusterWhenFull) {
    Card card = Card::formatted(fat32_card());
    // A cluster of 512 bytes holds 16 entries of 32 bytes, so forty names need at least three root
    // clusters.
    for (int i = 0; i < 40; ++i)
        card.put({"FILE" + std::to_string(i)}, bytes_of(std::to_string(i)));
    auto listing = tools::list_files(*card.medium);
    ASSERT_TRUE(listing.ok());
    ASSERT_EQ(listing->size(), 40u);
    EXPECT_EQ(card.get({"FILE39"}), bytes_of("39"));
    EXPECT_EQ(card.problems(), std::vector<std::string>{});
}

TEST(FatCapacity, AFullSubdirectoryOnAFullVolumeRefusesANewEntry) {
    auto medium = tools::make_card(fat12_card());
    ASSERT_TRUE(tools::add_directory(*medium, {"SUB"}).ok());
    Card card = Card::on(std::move(medium));
    auto big = card.drive->create({"BIG"}, 0);
    ASSERT_TRUE(big.ok());
    // BIG takes every free cluster before SUB is filled. The empty files then need only slots, and
    // the name after the fourteenth would need a second cluster for SUB, which no longer exists.
    fill(**big);
    ASSERT_TRUE((*big)->close().ok());
    for (int i = 0; i < 14; ++i)  // one cluster of 16 slots, "." and ".." included
        card.put({"SUB", support::concat("F", std::to_string(i))}, {});
    auto refused = card.drive->create({"SUB", "ONE.MOR"}, 0);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), IoError::dos(DosError::AccessDenied, DosError::CannotMakeDirectoryEntry));
    EXPECT_EQ(card.problems(), std::vector<std::string>{});
}

TEST(FatAllocation, AFreshVolumeIsFilledWithOneContiguousRun) {
    for (const tools::FormatOptions& options : {fat12_card(), fat16_card(4 * 1024 * 1024), fat32_card()}) {
        Card card = Card::formatted(options);
        auto file = card.drive->create({"DATA.FIL"}, 0);
        ASSERT_TRUE(file.ok());
        fill(**file);
        ASSERT_TRUE((*file)->close().ok());
        VolumeProbe probe(*card.medium);
        const Geometry& g = probe.geometry();
        auto listing = tools::list_files(*card.medium);
        ASSERT_TRUE(listing.ok());
        const uint32_t first = (*listing)[0].first_cluster;
        // Cluster 2 is the first of a volume. With a fixed root the file starts there; on FAT32
        // the root directory occupies a cluster itself, and the file follows it.
        EXPECT_EQ(first, g.fixed_root() ? 2u : g.root_cluster + 1);
        uint32_t breaks = 0;
        // Counts the clusters whose FAT entry isn't simply the next number. The last cluster is
        // left out, as it must hold the end mark checked below; together the two checks show one
        // run up to the end of the volume.
        for (uint32_t c = first; c < g.last_cluster(); ++c)
            breaks += probe.fat(c) != c + 1;
        EXPECT_EQ(breaks, 0u);
        EXPECT_TRUE(g.is_end_of_chain(probe.fat(g.last_cluster())));
    }
}

// Device requests per block must not grow with the card: a FAT sector is
// read once for all the clusters it describes.
TEST(FatAllocation, AFillCostsTheSamePerBlockOnSmallAndLargeCards) {
    for (const tools::FormatOptions& options : {fat12_card(), fat32_card()}) {
        Card card = Card::formatted(options);
        auto file = card.drive->create({"DATA.FIL"}, 0);
        ASSERT_TRUE(file.ok());
        // The counters are read after the create, so its requests stay out of the sum, while those
        // of the close are included.
        const uint64_t reads_before = card.medium->reads;
        const uint64_t writes_before = card.medium->writes;
        const uint64_t blocks = fill(**file) / 512;
        ASSERT_TRUE((*file)->close().ok());
        const uint64_t reads = card.medium->reads - reads_before;
        const uint64_t writes = card.medium->writes - writes_before;
        // For 93 blocks this allows 93 / 64 + 8 = 9 reads. A FAT32 sector describes 128 clusters,
        // so the share that grows with the card is two reads for each FAT sector, and the 8 covers
        // fixed costs.
        EXPECT_LE(reads, blocks / 64 + 8) << blocks << " blocks";
        // One write for each data block, plus four for each 128 blocks, which leaves room for FAT
        // updates but not for one per block: 93 blocks may cost 93 + 2 + 8 = 103 writes.
        EXPECT_LE(writes, blocks + blocks / 32 + 8) << blocks << " blocks";
    }
}

}  // namespace
}  // namespace pc::fat::testing
