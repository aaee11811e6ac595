// The consistency checker names each kind of damage it finds.

#include <gtest/gtest.h>

#include "card_fixture.h"
#include "volume_probe.h"
#include "tests/support/case_name.h"

namespace pc::fat::testing {
namespace {

struct CheckCase {
    const char* name;
    // A plain function pointer, so the lambdas below can't capture; they get the first clusters of
    // files A and B as arguments.
    void (*damage)(tools::MemoryDevice&, VolumeProbe&, uint32_t a_first, uint32_t b_first);
    std::vector<std::string> problems;
};

class Checker : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Checker, NamesTheDamage) {
    auto medium = tools::make_card(fat32_card());
    ASSERT_TRUE(tools::add_file(*medium, {"A"}, pattern(1024)).ok());
    ASSERT_TRUE(tools::add_file(*medium, {"B"}, pattern(1024)).ok());
    // The volume must pass before the damage, so that each problem listed afterwards comes from
    // the damage alone.
    ASSERT_EQ(tools::check_volume(*medium), std::vector<std::string>{});
    auto files = tools::list_files(*medium);
    {
        VolumeProbe probe(*medium);
        GetParam().damage(*medium, probe, (*files)[0].first_cluster, (*files)[1].first_cluster);
    }
    EXPECT_EQ(tools::check_volume(*medium), GetParam().problems);
}

// The root takes cluster 2, A takes 3 and 4, B takes 5 and 6. In CrossLinked, B's first cluster is
// made to point at 4, which A holds, and cluster 6 is left with no owner: one lost cluster.
INSTANTIATE_TEST_SUITE_P(
    Damages, Checker,
    ::testing::Values(
        CheckCase{"CrossLinked",
                  [](tools::MemoryDevice&, VolumeProbe& p, uint32_t a, uint32_t b) { p.set_fat(b, a + 1); },
                  {"\\B: cross-linked at cluster 4", "1 lost clusters"}},
        CheckCase{"Lost", [](tools::MemoryDevice&, VolumeProbe& p, uint32_t, uint32_t) { p.set_fat(100, 0x0FFFFFFF); },
                  {"1 lost clusters", "FSInfo free count 80603, really 80602"}},
        CheckCase{"ChainTooLong",
                  [](tools::MemoryDevice&, VolumeProbe& p, uint32_t, uint32_t b) {
                      // B's chain becomes 5, 6, 100: three clusters for 1024 bytes. Cluster 100 is
                      // taken without an update of FSInfo, hence a count that is one too high.
                      p.set_fat(b + 1, 100);
                      p.set_fat(100, 0x0FFFFFFF);
                  },
                  {"\\B: size 1024 needs 2 clusters, the chain has 3", "FSInfo free count 80603, really 80602"}},
        CheckCase{"FatCopiesDiffer",
                  [](tools::MemoryDevice& m, VolumeProbe& p, uint32_t, uint32_t) {
                      // One bit is flipped in the second copy only; the chains in the first stay
                      // intact, so no other problem is expected.
                      m.bytes()[p.geometry().fat_sector(1, 5) * 512 + 7] ^= 1;
                  },
                  {"FAT copy 2 differs from the first at sector 5"}}),
    support::CaseName());

}  // namespace
}  // namespace pc::fat::testing
