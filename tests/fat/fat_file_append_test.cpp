// Whole sectors appended at a file's end that starts inside a cluster, as
// the fill appends its blocks: those that stay inside the file's last
// cluster go straight to its next sectors, the others need a new cluster
// first. The file's last cluster is followed on the medium by the first
// cluster of another file, so a sector written past the cluster's end
// lands in that file. mkfs.fat makes the card, fsck.fat checks it and
// mtools reads back what landed.

#include <gtest/gtest.h>

#include "card_fixture.h"
#include "image_tools.h"
#include "pc/posix/card_file.h"
#include "pc/tools/card_files.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/scratch_dir.h"

namespace pc::fat::testing {
namespace {

constexpr uint32_t cluster_bytes = 2048;  // mkfs.fat -s 4

struct AppendCase {
    const char* what;
    uint32_t size;      // of DATA.FIL before the append
    uint32_t appended;  // whole sectors
};

void PrintTo(const AppendCase& c, std::ostream* out) { *out << c.what; }

class WholeSectorAppend : public ::testing::TestWithParam<AppendCase> {
protected:
    void SetUp() override {
        if (!fat_tools_present())
            GTEST_SKIP() << "mkfs.fat, fsck.fat or mtools missing";
        image = make_tool_image(dir / "card.img", "-F 12 -s 4", 1024);
        std::unique_ptr<SectorDevice> device = opened();
        ASSERT_TRUE(tools::add_file(*device, {"DATA.FIL"}, old_data()).ok());
        ASSERT_TRUE(tools::add_file(*device, {"NEXT.DAT"}, neighbour).ok());
        const auto listing = tools::list_files(*device);
        ASSERT_TRUE(listing.ok());
        ASSERT_EQ(listing->size(), 2u);
        const uint32_t data_clusters = (GetParam().size + cluster_bytes - 1) / cluster_bytes;
        ASSERT_EQ((*listing)[1].first_cluster, (*listing)[0].first_cluster + data_clusters)
            << "NEXT.DAT does not follow DATA.FIL's last cluster";
    }

    std::unique_ptr<SectorDevice> opened() {
        posix::ImageOpening opening = posix::open_image(image.path);
        EXPECT_TRUE(opening.device) << opening.error;
        return std::move(opening.device);
    }

    std::vector<uint8_t> old_data() const { return pattern(GetParam().size, 3); }

    // Appends the case's sectors, as ordinary bytes or as a constant's, and
    // checks what the medium holds afterwards.
    void append_and_check(bool as_constant);

    support::ScratchDir dir;
    ToolImage image;
    const std::vector<uint8_t> neighbour = pattern(cluster_bytes, 101);
};

void WholeSectorAppend::append_and_check(bool as_constant) {
    const AppendCase& c = GetParam();
    ASSERT_EQ(c.size % 512, 0u);
    ASSERT_NE(c.size % cluster_bytes, 0u) << "the append must start inside a cluster";
    ASSERT_EQ(c.appended % 512, 0u);
    const std::vector<uint8_t> appended = pattern(c.appended, 57);

    std::unique_ptr<Drive> card = make_fat_drive(opened(), [] { return test_time; });
    auto file = card->open({"DATA.FIL"}, OpenAccess::Write);
    ASSERT_TRUE(file.ok());
    // The appended bytes stay unchanged while the drive lives.
    auto written = as_constant ? (*file)->write_constant((*file)->size(), ConstantBytes::vouched(appended))
                               : (*file)->write((*file)->size(), appended);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(*written, c.appended);
    EXPECT_EQ((*file)->size(), c.size + c.appended);
    ASSERT_TRUE((*file)->close().ok());
    ASSERT_TRUE(card->flush().ok());
    card.reset();

    std::vector<uint8_t> expected = old_data();
    expected.insert(expected.end(), appended.begin(), appended.end());
    EXPECT_EQ(copied_out(image, "DATA.FIL"), expected);
    EXPECT_EQ(copied_out(image, "NEXT.DAT"), neighbour);
    tools::MemoryDevice medium(support::read_bytes(image.path));
    EXPECT_EQ(tools::check_volume(medium), std::vector<std::string>{});
    const support::ShellResult checked = check_with_fsck(image);
    EXPECT_EQ(checked.status, 0) << checked.output;
}

TEST_P(WholeSectorAppend, LandsInTheFileAndLeavesTheNextClusterAlone) { append_and_check(false); }

// A constant's sectors take the same way, whichever cluster they land in.
TEST_P(WholeSectorAppend, AConstantLandsAsOrdinaryBytesDo) { append_and_check(true); }

INSTANTIATE_TEST_SUITE_P(Cases, WholeSectorAppend, ::testing::Values(
    AppendCase{"from the middle of the first cluster to its end", 1024, 1024},
    AppendCase{"from the middle of the first cluster one sector past its end", 1024, 1536},
    AppendCase{"from the middle of the first cluster into the next one", 1536, 2048},
    AppendCase{"from the middle of the first cluster past the whole next one", 512, 4608},
    AppendCase{"from the middle of a later cluster to its end", 2 * cluster_bytes + 1536, 512},
    AppendCase{"from the middle of a later cluster one sector past its end", 2 * cluster_bytes + 512, 2048},
    AppendCase{"from the last sector of a later cluster one sector past its end", cluster_bytes + 1536, 1024}),
    support::CaseName());

}  // namespace
}  // namespace pc::fat::testing
