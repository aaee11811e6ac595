// A file stops at the last whole cluster below 4 GiB, on a sparse 8 GiB
// FAT32 image made by mkfs.fat with 4 KiB clusters, whose DATA.FIL already
// has a chain three clusters short of that. fsck.fat counts a chain's bytes
// in 32 bits: a file that ran on to 4 GiB - 1 would have a chain of 4 GiB,
// which it takes for 0 bytes, and it would empty the file.

#include <gtest/gtest.h>

#include <filesystem>

#include "card_fixture.h"
#include "image_tools.h"
#include "pc/fat/path_walk.h"
#include "pc/posix/card_file.h"
#include "tests/support/scratch_dir.h"

namespace pc::fat::testing {
namespace {

constexpr uint32_t cluster_bytes = 4096;
constexpr uint32_t largest_file = 0xFFFFF000;  // 1,048,575 clusters: 4 GiB - 4 KiB
constexpr uint32_t staged_clusters = largest_file / cluster_bytes - 3;
constexpr uint32_t staged_size = staged_clusters * cluster_bytes;

class FatFileLimit : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fat_tools_present())
            GTEST_SKIP() << "mkfs.fat, fsck.fat or mtools missing";
        image = make_tool_image(dir / "big.img", "-F 32 -s 8", 8 * 1024 * 1024);
        stage_data_file(staged_clusters, staged_size);
        const support::ShellResult staged = check_with_fsck(image);
        ASSERT_EQ(staged.status, 0) << "the staged card is not clean: " << staged.output;
    }

    std::shared_ptr<SectorDevice> device() {
        posix::ImageOpening opening = posix::open_image(image.path);
        EXPECT_TRUE(opening.device) << opening.error;
        return std::shared_ptr<SectorDevice>(std::move(opening.device));
    }

    // DATA.FIL in the root with a contiguous chain of `clusters` and a
    // length of `size`, taken through the engine's allocator so that FSInfo
    // follows; the data clusters stay unwritten (sparse).
    void stage_data_file(uint32_t clusters, uint32_t size) {
        std::shared_ptr<Volume> volume = *Volume::mount(device());
        ASSERT_EQ(volume->geometry().cluster_bytes(), cluster_bytes);
        const ParentScan root = *scan_parent(*volume, {"DATA.FIL"});
        ASSERT_TRUE(root.scan.free_slot);
        uint32_t first = 0;
        uint32_t last = 0;
        for (uint32_t i = 0; i < clusters; ++i) {
            const uint32_t cluster = **volume->allocator().find_free();
            ASSERT_TRUE(volume->allocator().take(cluster, last).ok());
            first = first != 0 ? first : cluster;
            last = cluster;
        }
        DirEntry entry;
        entry.name = root.name;
        entry.attributes = attribute::Archive;
        entry.set_first_cluster(first);
        entry.file_size.set(size);
        ASSERT_TRUE(volume->flush().ok());
        ASSERT_TRUE(write_entry(*volume, *root.scan.free_slot, entry).ok());
        ASSERT_TRUE(volume->flush().ok());
    }

    std::unique_ptr<Drive> drive() {
        posix::ImageOpening opening = posix::open_image(image.path);
        EXPECT_TRUE(opening.device) << opening.error;
        return make_fat_drive(std::move(opening.device), [] { return test_time; });
    }

    // fsck.fat finds nothing to repair, and after a repair run the file is
    // as long as the engine left it.
    void expect_fsck_keeps(uint32_t size) {
        const support::ShellResult checked = check_with_fsck(image);
        EXPECT_EQ(checked.status, 0) << checked.output;
        const support::ShellResult repaired = check_with_fsck(image, "-a");
        EXPECT_EQ(repaired.status, 0) << repaired.output;
        const support::ShellResult listed = support::shell("mdir " + mtools_image(image) + " ::/DATA.FIL");
        EXPECT_EQ(mdir_size(listed.output, "DATA", "FIL"), size) << listed.output;
    }

    support::ScratchDir dir;
    ToolImage image;
};

// The fill's own way: 512-byte blocks at the end until one comes back short.
TEST_F(FatFileLimit, TheFillEndsAtTheLastWholeClusterAndFsckKeepsTheFile) {
    std::unique_ptr<Drive> card = drive();
    auto file = card->open({"DATA.FIL"}, OpenAccess::Write);
    ASSERT_TRUE(file.ok());
    const std::vector<uint8_t> block(512, ' ');
    uint32_t blocks = 0;
    uint32_t last = 0;
    do {
        auto written = (*file)->write((*file)->size(), block);
        ASSERT_TRUE(written.ok());
        last = *written;
        blocks += last == block.size() ? 1 : 0;
    } while (last == block.size() && blocks < 64);
    EXPECT_EQ(blocks, 3 * cluster_bytes / 512);
    EXPECT_EQ(last, 0u);
    EXPECT_EQ((*file)->size(), largest_file);
    ASSERT_TRUE((*file)->close().ok());
    ASSERT_TRUE(card->flush().ok());
    card.reset();
    expect_fsck_keeps(largest_file);
}

TEST_F(FatFileLimit, AWriteOrGrowthThatWouldCrossTheLimitComesBackShort) {
    std::unique_ptr<Drive> card = drive();
    auto opened = card->open({"DATA.FIL"}, OpenAccess::ReadWrite);
    ASSERT_TRUE(opened.ok());
    OpenFile& file = **opened;
    const std::vector<uint8_t> data = pattern(64 * 1024);
    // In turn, on the same file.
    const struct {
        const char* what;
        uint32_t offset;
        uint32_t length;
        uint32_t written;
    } writes[] = {
        {"across the limit from the end", staged_size, 64 * 1024, 3 * cluster_bytes},
        {"at the limit", largest_file, 1, 0},
        {"past the limit, beyond the end", largest_file + 2000, 10, 0},
        {"inside the file, across the limit", largest_file - 50, 100, 50},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        auto written = file.write(w.offset, std::span(data).first(w.length));
        ASSERT_TRUE(written.ok());
        EXPECT_EQ(*written, w.written);
        EXPECT_EQ(file.size(), largest_file);
    }
    ASSERT_TRUE(file.set_size(largest_file - cluster_bytes).ok());
    ASSERT_TRUE(file.set_size(0xFFFFFFFF).ok());
    EXPECT_EQ(file.size(), largest_file);
    std::vector<uint8_t> tail(60);
    ASSERT_EQ(*file.read(largest_file - 60, tail), 60u);
    EXPECT_EQ(tail, std::vector<uint8_t>(60, 0));
    ASSERT_TRUE(file.close().ok());
    ASSERT_TRUE(card->flush().ok());
    card.reset();
    expect_fsck_keeps(largest_file);
}

// A DATA.FIL from another system whose chain runs on to 4 GiB, its length
// 512 bytes short of that: a block at its end comes back short, rather than
// taking the length round past 4 GiB to 0 over a full chain.
class FatFileBeyondTheLimit : public FatFileLimit {
protected:
    void SetUp() override {
        if (!fat_tools_present())
            GTEST_SKIP() << "mkfs.fat, fsck.fat or mtools missing";
        image = make_tool_image(dir / "big.img", "-F 32 -s 8", 8 * 1024 * 1024);
        stage_data_file(largest_file / cluster_bytes + 1, 0xFFFFFE00);
    }
};

TEST_F(FatFileBeyondTheLimit, ABlockAtTheEndComesBackShort) {
    std::unique_ptr<Drive> card = drive();
    auto file = card->open({"DATA.FIL"}, OpenAccess::Write);
    ASSERT_TRUE(file.ok());
    const std::vector<uint8_t> block(512, ' ');
    auto written = (*file)->write((*file)->size(), block);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(*written, 0u);
    EXPECT_EQ((*file)->size(), 0xFFFFFE00u);
}

}  // namespace
}  // namespace pc::fat::testing
