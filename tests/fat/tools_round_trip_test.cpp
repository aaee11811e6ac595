// Our engine and the real tools on the same images: what one writes the
// others read, and fsck.fat finds nothing to repair.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "card_fixture.h"
#include "image_tools.h"
#include "pc/posix/card_file.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/scratch_dir.h"

namespace pc::fat::testing {
namespace {

// One image layout. `kib` is the size of the whole image, including the sectors before the
// partition; a `partition_start` of 0 means a volume without an MBR.
struct ToolCase {
    const char* name;
    const char* mkfs_arguments;
    uint64_t kib;
    uint32_t partition_start;
};

// Runs each test on a newly made image of every layout. The engine and the tools take turns on the
// same file, so a test keeps its drive in an inner block and flushes it before a tool looks at the
// image.
class ToolImages : public ::testing::TestWithParam<ToolCase> {
protected:
    void SetUp() override {
        if (!fat_tools_present())
            GTEST_SKIP() << "mkfs.fat, fsck.fat or mtools missing";
        const ToolCase& c = GetParam();
        image = make_tool_image(dir / "card.img", c.mkfs_arguments, c.kib, c.partition_start);
    }

    // Mounts the volume at the image's offset. The check is an EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    std::unique_ptr<Drive> drive() {
        posix::ImageOpening opening = posix::open_image(image.path, image.offset);
        EXPECT_TRUE(opening.device) << opening.error;
        return make_fat_drive(std::move(opening.device), [] { return test_time; });
    }

    support::ShellResult mtools(const std::string& command, const std::string& arguments) {
        return support::shell(command + " " + mtools_image(image) + " " + arguments);
    }

    // A clean run prints two lines, the version and the summary. The line count catches a remark
    // that fsck.fat makes while still exiting with 0.
    void expect_clean() {
        const support::ShellResult checked = check_with_fsck(image);
        EXPECT_EQ(checked.status, 0) << checked.output;
        EXPECT_EQ(std::count(checked.output.begin(), checked.output.end(), '\n'), 2) << checked.output;
    }

    support::ScratchDir dir;
    ToolImage image;
};

TEST_P(ToolImages, FilesWeWriteReadBackWithMtools) {
    const auto data = pattern(10000);
    const auto cut = pattern(30000, 3);
    {
        auto d = drive();
        auto file = d->create({"DATA.FIL"}, 0);
        ASSERT_TRUE(file.ok());
        ASSERT_EQ(*(*file)->write(0, data), data.size());
        ASSERT_TRUE((*file)->close().ok());
        auto empty = d->create({"EMPTY.FIL"}, 0);
        ASSERT_TRUE(empty.ok());
        ASSERT_TRUE((*empty)->close().ok());
        auto cut_file = d->create({"CUT.FIL"}, 0);
        ASSERT_TRUE(cut_file.ok());
        ASSERT_EQ(*(*cut_file)->write(0, cut), cut.size());
        // Shrinking from 30000 to 1234 bytes must also free clusters: with 512-byte clusters the
        // chain goes from 59 to 3. A chain left longer than the size says would show up in the
        // fsck.fat run at the end.
        ASSERT_TRUE((*cut_file)->set_size(1234).ok());
        ASSERT_TRUE((*cut_file)->close().ok());
        // The tools read the image file itself, so everything has to be flushed before the block
        // ends.
        ASSERT_TRUE(d->flush().ok());
    }
    EXPECT_EQ(copied_out(image, "DATA.FIL"), data);
    EXPECT_EQ(copied_out(image, "CUT.FIL"), std::vector<uint8_t>(cut.begin(), cut.begin() + 1234));
    // mtype sends the contents to standard output, a second way to read the file besides the copy
    // made by mcopy.
    const support::ShellResult typed = mtools("mtype", "::CUT.FIL");
    EXPECT_EQ(typed.output, std::string(cut.begin(), cut.begin() + 1234));
    const support::ShellResult listing = mtools("mdir", "::");
    EXPECT_EQ(mdir_size(listing.output, "DATA", "FIL"), 10000) << listing.output;
    EXPECT_EQ(mdir_size(listing.output, "EMPTY", "FIL"), 0) << listing.output;
    EXPECT_EQ(mdir_size(listing.output, "CUT", "FIL"), 1234) << listing.output;
    expect_clean();
}

TEST_P(ToolImages, FilesMtoolsWroteAreFoundOpenedAndCut) {
    const std::string source = dir / "source.bin";
    const auto data = pattern(7000, 5);
    support::write_bytes(source, data);
    // mtools prepares three cases: a file in a subdirectory, a file to be cut, and a name that
    // needs long-name entries.
    ASSERT_EQ(mtools("mmd", "::SUB").status, 0);
    ASSERT_EQ(mtools("mcopy", support::shell_quoted(source) + " ::SUB/LOG.TXT").status, 0);
    ASSERT_EQ(mtools("mcopy", support::shell_quoted(source) + " ::DATA.FIL").status, 0);
    ASSERT_EQ(mtools("mcopy", support::shell_quoted(source) + " '::long file name.txt'").status, 0);
    {
        auto d = drive();
        auto log = d->open({"SUB", "LOG.TXT"}, OpenAccess::Read);
        ASSERT_TRUE(log.ok());
        std::vector<uint8_t> read(data.size());
        EXPECT_EQ(*(*log)->read(0, read), data.size());
        EXPECT_EQ(read, data);
        ASSERT_TRUE((*log)->close().ok());
        EXPECT_TRUE(d->check_directory({"SUB"}).ok());

        // Creating a name that exists empties the file, so nothing is written here and mdir must
        // list a size of 0 afterwards.
        auto cut = d->create({"DATA.FIL"}, 0);
        ASSERT_TRUE(cut.ok());
        ASSERT_TRUE((*cut)->close().ok());
        auto added = d->create({"SUB", "NEW.TXT"}, 0);
        ASSERT_TRUE(added.ok());
        ASSERT_EQ(*(*added)->write(0, bytes_of("made here")), 9u);
        ASSERT_TRUE((*added)->close().ok());
        ASSERT_TRUE(d->flush().ok());
    }
    const support::ShellResult root = mtools("mdir", "::");
    EXPECT_EQ(mdir_size(root.output, "DATA", "FIL"), 0) << root.output;
    // The long name has to survive the engine's change to another entry of the same root
    // directory.
    EXPECT_NE(root.output.find("long file name.txt"), std::string::npos) << root.output;
    EXPECT_EQ(mtools("mtype", "::SUB/NEW.TXT").output, "made here");
    EXPECT_EQ(copied_out(image, "long file name.txt"), data);
    expect_clean();
}

// The last layout starts its volume at sector 2048, byte 1048576, and so exercises the offset in
// the engine, in mtools and in the copy made for fsck.fat.
INSTANTIATE_TEST_SUITE_P(Images, ToolImages,
                         ::testing::Values(ToolCase{"Fat12", "-F 12 -s 1", 64, 0},
                                           ToolCase{"Fat16", "-F 16", 32 * 1024, 0},
                                           ToolCase{"Fat32", "-F 32", 64 * 1024, 0},
                                           ToolCase{"Fat16InMbrPartition", "-F 16", 20 * 1024, 2048}),
                         support::CaseName());

// For tests that make their own images instead of running over the list of layouts.
class ToolChecks : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fat_tools_present())
            GTEST_SKIP() << "mkfs.fat, fsck.fat or mtools missing";
    }
    support::ScratchDir dir;
};

TEST_F(ToolChecks, AFillToTheLastClusterIsCleanAndExact) {
    const ToolImage image = make_tool_image(dir / "fill.img", "-F 12 -s 1", 64);
    {
        posix::ImageOpening opening = posix::open_image(image.path);
        ASSERT_TRUE(opening.device);
        auto d = make_fat_drive(std::move(opening.device), [] { return test_time; });
        auto file = d->create({"DATA.FIL"}, 0);
        ASSERT_TRUE(file.ok());
        const std::vector<uint8_t> block(512, ' ');
        // Each write appends one block at the current end. The loop stops at the first count below
        // 512, so a full volume has to show as a short count.
        while (*(*file)->write((*file)->size(), block) == block.size()) {
        }
        ASSERT_TRUE((*file)->close().ok());
        ASSERT_TRUE(d->flush().ok());
    }
    const support::ShellResult listing = support::shell("mdir " + mtools_image(image) + " ::");
    // The volume has 93 clusters of one sector each, so the file must end at 93 * 512 = 47616
    // bytes, with no cluster left over and none counted twice.
    EXPECT_EQ(mdir_size(listing.output, "DATA", "FIL"), 93 * 512) << listing.output;
    const support::ShellResult checked = check_with_fsck(image);
    EXPECT_EQ(checked.status, 0) << checked.output;
    EXPECT_NE(checked.output.find("93/93 clusters"), std::string::npos) << checked.output;
}

TEST_F(ToolChecks, OurFormatterMakesVolumesTheToolsAccept) {
    // The other direction: the volume is formatted and filled in memory by our own code, and the
    // tools only read it. Each round overwrites the same image file.
    for (const tools::FormatOptions& options : {fat12_card(), fat16_card(), fat32_card()}) {
        auto card = tools::make_card(options);
        ASSERT_TRUE(tools::add_directory(*card, {"SUB"}).ok());
        ASSERT_TRUE(tools::add_file(*card, {"SUB", "A.TXT"}, bytes_of("inside"), attribute::ReadOnly).ok());
        ASSERT_TRUE(tools::add_file(*card, {"DATA.FIL"}, pattern(3000)).ok());
        const ToolImage image{dir / "ours.img", 0};
        support::write_bytes(image.path, card->bytes());
        const support::ShellResult checked = check_with_fsck(image);
        EXPECT_EQ(checked.status, 0) << checked.output;
        EXPECT_EQ(std::count(checked.output.begin(), checked.output.end(), '\n'), 2) << checked.output;
        EXPECT_EQ(support::shell("mtype " + mtools_image(image) + " ::SUB/A.TXT").output, "inside");
        const support::ShellResult listing = support::shell("mdir " + mtools_image(image) + " ::");
        EXPECT_EQ(mdir_size(listing.output, "DATA", "FIL"), 3000) << listing.output;
    }
}

// A power cut in the middle of a fill, then fsck.fat -a: the other files
// are untouched and the volume is clean again.
TEST_F(ToolChecks, AFillCutOffIsRepairedWithoutLosingOtherFiles) {
    const ToolImage image = make_tool_image(dir / "cut.img", "-F 32", 64 * 1024);
    const std::string source = dir / "other.bin";
    support::write_bytes(source, pattern(5000, 2));
    ASSERT_EQ(
        support::shell("mcopy " + mtools_image(image) + " " + support::shell_quoted(source) + " ::OTHER.BIN").status,
        0);
    // Offset 0 matters here: check_with_fsck then works on the snapshot itself, so the repair
    // stays in the file for the checks that follow.
    const ToolImage snapshot{dir / "snapshot.img", 0};
    {
        posix::ImageOpening opening = posix::open_image(image.path);
        ASSERT_TRUE(opening.device);
        auto d = make_fat_drive(std::move(opening.device), [] { return test_time; });
        auto file = d->create({"DATA.FIL"}, 0);
        ASSERT_TRUE(file.ok());
        const std::vector<uint8_t> block(512, ' ');
        // 30000 blocks of 512 bytes are 15360000 bytes, well within the 64 MiB volume, so every
        // write must be complete.
        for (int i = 0; i < 30000; ++i)
            ASSERT_EQ(*(*file)->write((*file)->size(), block), 512u);
        // The copy is taken while the file is still open and neither closed nor flushed, so it
        // holds just what had reached the image by then. Moved below the block, it would show an
        // orderly shutdown instead of a power cut.
        std::filesystem::copy_file(image.path, snapshot.path);
    }
    const support::ShellResult repaired = check_with_fsck(snapshot, "-a");
    // fsck.fat exits with 1 when it found errors and corrected them, so both 0 and 1 are fine
    // here. The second run, which changes nothing, must then exit with 0.
    EXPECT_LE(repaired.status, 1) << repaired.output;
    const support::ShellResult checked = check_with_fsck(snapshot);
    EXPECT_EQ(checked.status, 0) << checked.output;
    // OTHER.BIN was on the volume before the fill began; its bytes from the repaired snapshot must
    // equal the source file.
    EXPECT_EQ(support::read_bytes(source), [&] {
        const std::string out = dir / "out.bin";
        support::shell("mcopy -n " + mtools_image(snapshot) + " ::OTHER.BIN " + support::shell_quoted(out));
        return support::read_bytes(out);
    }());
}

}  // namespace
}  // namespace pc::fat::testing
