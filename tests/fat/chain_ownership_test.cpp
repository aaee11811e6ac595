// A file is freed or written into only when its clusters are its own: a
// chain shared with any other entry of the tree, or a tree whose chains
// loop, leave the volume or nest without end, makes the card a damaged
// medium, and nothing is written. Reading such a file stays possible.

#include <gtest/gtest.h>

#include <functional>

#include "card_fixture.h"
#include "pc/fat/chain_ownership.h"
#include "pc/fat/path_walk.h"
#include "volume_probe.h"
#include "tests/support/case_name.h"

namespace pc::fat::testing {
namespace {

// First clusters on the card: ODD.TXT (three clusters), SUB with INNER.TXT
// (two clusters), then DATA.FIL (one cluster).
struct Layout {
    uint32_t odd = 0;
    uint32_t sub = 0;
    uint32_t inner = 0;
    uint32_t data = 0;
    uint32_t sub_sector = 0;  // SUB's first sector: ".", "..", INNER.TXT, then free slots
};

struct Damage {
    const char* name;
    std::function<void(VolumeProbe&, const Layout&)> apply;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// Root slots: ODD.TXT 0, SUB 1, DATA.FIL 2.
void set_first_cluster(VolumeProbe& p, uint32_t slot, uint32_t cluster) {
    DirEntry entry = p.entry(p.root_sector(), slot);
    entry.set_first_cluster(cluster);
    p.set_entry(p.root_sector(), slot, entry);
}

// A subdirectory entry in SUB's free slot 3.
void add_subdirectory_entry(VolumeProbe& p, const Layout& l, const char* name, uint32_t cluster) {
    DirEntry entry;
    entry.name = fcb_name(name);
    entry.attributes = attribute::Directory;
    entry.set_first_cluster(cluster);
    p.set_entry(l.sub_sector, 3, entry);
}

const Damage damages[] = {
    // DATA.FIL's clusters are another entry's too.
    {"DataFileStartsInsideAnotherFile", [](VolumeProbe& p, const Layout& l) { set_first_cluster(p, 2, l.odd + 1); }},
    {"DataFileStartsAtASubdirectory", [](VolumeProbe& p, const Layout& l) { set_first_cluster(p, 2, l.sub); }},
    {"DataFileStartsInsideAFileInASubdirectory",
     [](VolumeProbe& p, const Layout& l) { set_first_cluster(p, 2, l.inner + 1); }},
    {"DataFileRunsIntoAnotherFile", [](VolumeProbe& p, const Layout& l) { p.set_fat(l.data, l.odd + 2); }},
    {"AnotherFileRunsIntoDataFile", [](VolumeProbe& p, const Layout& l) { p.set_fat(l.odd + 2, l.data); }},
    {"ASubdirectoryRunsIntoDataFile", [](VolumeProbe& p, const Layout& l) { p.set_fat(l.sub, l.data); }},
    {"AnotherEntryStartsAtDataFile", [](VolumeProbe& p, const Layout& l) { set_first_cluster(p, 0, l.data); }},
    // The other chains of the tree are broken: whatever they hold is unknown.
    {"AnotherFileLoopsOnItself", [](VolumeProbe& p, const Layout& l) { p.set_fat(l.odd + 2, l.odd + 2); }},
    {"AnotherFileLoopsBackToItsStart", [](VolumeProbe& p, const Layout& l) { p.set_fat(l.odd + 2, l.odd); }},
    {"AnotherFileLeavesTheVolume", [](VolumeProbe& p, const Layout& l) { p.set_fat(l.odd + 1, 0xF00); }},
    {"AnotherFileRunsIntoAFreeCluster", [](VolumeProbe& p, const Layout& l) { p.set_fat(l.odd + 1, 0); }},
    {"AnotherFileRunsIntoABadCluster", [](VolumeProbe& p, const Layout& l) { p.set_fat(l.odd + 1, 0xFF7); }},
    {"AnotherFileStartsOutOfRange", [](VolumeProbe& p, const Layout&) { set_first_cluster(p, 0, 4000); }},
    {"AnotherFileStartsAtClusterOne", [](VolumeProbe& p, const Layout&) { set_first_cluster(p, 0, 1); }},
    {"AFileInASubdirectoryLoops", [](VolumeProbe& p, const Layout& l) { p.set_fat(l.inner + 1, l.inner); }},
    {"ASubdirectoryChainLoops", [](VolumeProbe& p, const Layout& l) { p.set_fat(l.sub, l.sub); }},
    {"ASubdirectoryWithoutACluster", [](VolumeProbe& p, const Layout& l) { add_subdirectory_entry(p, l, "NONE", 0); }},
    // Each level costs one cluster: on this card the depth bound comes first.
    {"ASubdirectoryInsideItself", [](VolumeProbe& p, const Layout& l) { add_subdirectory_entry(p, l, "LOOP", l.sub); }},
};

class SharedChain : public ::testing::TestWithParam<Damage> {};

// A FAT12 card of 1 MiB with 512-byte clusters: more clusters than
// deepest_directory.
std::unique_ptr<tools::MemoryDevice> card_with(const Damage& damage) {
    auto medium = tools::make_card(fat12_card(1024 * 1024, 1));
    EXPECT_TRUE(tools::add_file(*medium, {"ODD.TXT"}, pattern(3 * 512)).ok());
    EXPECT_TRUE(tools::add_directory(*medium, {"SUB"}).ok());
    EXPECT_TRUE(tools::add_file(*medium, {"SUB", "INNER.TXT"}, pattern(2 * 512, 9)).ok());
    EXPECT_TRUE(tools::add_file(*medium, {"DATA.FIL"}, pattern(500, 5)).ok());
    const auto root = *tools::list_files(*medium);
    Layout layout{root[0].first_cluster, root[1].first_cluster, (*list_files(*medium, {"SUB"}))[0].first_cluster,
                  root[2].first_cluster, 0};
    VolumeProbe probe(*medium);
    EXPECT_GT(probe.geometry().cluster_count, deepest_directory + 10);
    layout.sub_sector = probe.geometry().cluster_sector(layout.sub);
    damage.apply(probe, layout);
    return medium;
}

TEST_P(SharedChain, NothingIsFreedOrWrittenAndTheFileStillReads) {
    Card card = Card::on(card_with(GetParam()));
    const std::vector<uint8_t> before = card.medium->bytes();
    const IoError damaged = device_error(DeviceError::UnknownMedia);

    for (const OpenAccess access : {OpenAccess::Write, OpenAccess::ReadWrite}) {
        auto opened = card.drive->open({"DATA.FIL"}, access);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error(), damaged);
    }
    auto created = card.drive->create({"DATA.FIL"}, 0);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error(), damaged);
    auto read = card.drive->open({"DATA.FIL"}, OpenAccess::Read);
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE((*read)->close().ok());
    EXPECT_TRUE(card.drive->flush().ok());
    EXPECT_TRUE(card.medium->bytes() == before) << "the card changed";
}

INSTANTIATE_TEST_SUITE_P(Damages, SharedChain, ::testing::ValuesIn(damages),
                         support::CaseName());

// A FAT32 card with a root of several clusters, a tree ten levels deep and
// DATA.FIL in the root and at the bottom of the tree: each is its own.
TEST(SharedChain, AWholeTreeOfFilesAndDirectoriesLetsEachFileBeCut) {
    Card card = Card::formatted(fat32_card());
    DosPath deep;
    for (int level = 0; level < 10; ++level) {
        deep.push_back("D" + std::to_string(level));
        ASSERT_TRUE(tools::add_directory(*card.medium, deep).ok());
        for (int n = 0; n < 5; ++n) {
            DosPath file = deep;
            file.push_back("F" + std::to_string(n));
            ASSERT_TRUE(tools::add_file(*card.medium, file, pattern(700, static_cast<uint8_t>(n))).ok());
        }
    }
    for (int n = 0; n < 40; ++n)
        ASSERT_TRUE(tools::add_file(*card.medium, {"R" + std::to_string(n)}, pattern(600)).ok());
    DosPath deep_data = deep;
    deep_data.push_back("DATA.FIL");
    ASSERT_TRUE(tools::add_file(*card.medium, deep_data, pattern(5000)).ok());
    ASSERT_TRUE(tools::add_file(*card.medium, {"DATA.FIL"}, pattern(5000)).ok());
    ASSERT_GT(VolumeProbe(*card.medium).volume().geometry().root_cluster, 0u);

    for (const DosPath& path : {DosPath{"DATA.FIL"}, deep_data}) {
        auto cut = card.drive->create(path, 0);
        ASSERT_TRUE(cut.ok()) << path.back();
        EXPECT_TRUE((*cut)->close().ok());
    }
    auto written = card.drive->open({"R39"}, OpenAccess::Write);
    ASSERT_TRUE(written.ok());
    EXPECT_TRUE((*written)->close().ok());
    EXPECT_TRUE(card.drive->flush().ok());
    EXPECT_EQ(card.problems(), std::vector<std::string>{});
    DosPath last = deep;
    last.push_back("F4");
    EXPECT_EQ(card.get(last), pattern(700, 4));
    EXPECT_EQ(card.get({"R0"}), pattern(600));
}

// With windows smaller than the volume the tree is walked once per window
// that holds clusters of the file; a sharing in any of them is found, also
// when the chain was measured in the walk that marked its first window.
TEST(SharedChain, WindowsSmallerThanTheVolumeFindASharingInAnyOfThem) {
    auto medium = tools::make_card(fat12_card(512 * 1024, 1));
    ASSERT_TRUE(tools::add_file(*medium, {"ODD.TXT"}, pattern(4 * 512)).ok());
    ASSERT_TRUE(tools::add_file(*medium, {"DATA.FIL"}, pattern(100 * 512)).ok());  // clusters 6 to 105
    const std::vector<tools::CardEntry> root = *tools::list_files(*medium);
    const uint32_t odd = root[0].first_cluster;
    const uint32_t data = root[1].first_cluster;
    const struct {
        const char* what;
        uint32_t joins;  // the cluster of DATA.FIL that ODD.TXT's last runs into; 0: none
    } cases[] = {{"no sharing", 0}, {"in the first window", data}, {"in a middle window", data + 50},
                 {"in the last window", data + 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tools::MemoryDevice copy(medium->bytes());
        VolumeProbe probe(copy);
        if (c.joins != 0)
            probe.set_fat(odd + 3, c.joins);
        Volume& volume = probe.volume();
        const ParentScan found = *scan_parent(volume, {"DATA.FIL"});
        const ChainExtent chain = *measure_chain(volume.fat(), volume.geometry(), data);
        IoResult<OwnedChain> owned = OwnedChain::measure(volume, *found.scan.match, 16);
        ASSERT_TRUE(owned.ok());
        EXPECT_EQ(owned->extent().length, chain.length);
        EXPECT_EQ(owned->extent().last, chain.last);
        const IoStatus measured_apart = check_sole_owner(volume, *found.scan.match, chain, 16);
        for (const IoStatus& status : {measured_apart, owned->check_sole_owner()}) {
            if (c.joins == 0) {
                EXPECT_TRUE(status.ok());
            } else {
                ASSERT_FALSE(status.ok());
                EXPECT_EQ(status.error(), device_error(DeviceError::UnknownMedia));
            }
        }
    }
}

}  // namespace
}  // namespace pc::fat::testing
