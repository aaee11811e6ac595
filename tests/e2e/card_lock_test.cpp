// One run per card, with the built programs: a card whose lock another
// program holds (the test, or a fill held still in the middle of its run)
// is refused with "Permission denied" and left as it was, and the run that
// holds it ends as if it had been alone.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>

#include "tests/support/card_medium.h"
#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/loop_device.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/tmpfs_mount.h"

namespace {

using support::Medium;

// A card of 2 MiB: a FAT12 image (alone or behind a loop device) or a
// mounted tmpfs, with one file on it besides DATA.FIL.
class LockedCard : public ::testing::TestWithParam<Medium> {
protected:
    void SetUp() override {
        if (GetParam() == Medium::MountedDirectory) {
            card_ = scratch / "card";
            std::filesystem::create_directory(card_);
            if (!(mount_ = support::TmpfsMount::mount(card_, "size=2m")))
                GTEST_SKIP() << "cannot mount a tmpfs here";
            support::shell("printf 'field notes' > " + support::shell_quoted(card_ + "/NOTES.TXT"));
            return;
        }
        if (!support::have_tool("mkfs.fat") || !support::have_tool("mdir"))
            GTEST_SKIP() << "dosfstools and mtools are needed";
        image_ = scratch / "card.img";
        e2e::make_image(image_, "-F 12", 2048);
        e2e::put_file(image_, "NOTES.TXT", "field notes");
        card_ = image_;
        if (GetParam() == Medium::BlockDevice) {
            if (!(loop_ = support::LoopDevice::attach(image_)))
                GTEST_SKIP() << "cannot attach a loop device here";
            card_ = loop_->path;
        }
    }

    e2e::ProgramRun run_on_card() const {
        e2e::ProgramRun run;
        run.arguments = {"E:"};
        run.environment = {"DOSDRIVE_E=" + card_};
        return run;
    }

    std::string contents() const { return support::card_contents(card_, GetParam()); }

    // DATA.FIL as a fill leaves it: spaces up to the card's last free byte,
    // and the card clean.
    void expect_filled_card() const {
        if (image_.empty()) {
            const std::string data = support::read_text(card_ + "/DATA.FIL");
            EXPECT_GT(data.size(), 0u);
            EXPECT_EQ(data.find_first_not_of(' '), std::string::npos) << "DATA.FIL holds more than spaces";
            EXPECT_EQ(support::read_text(card_ + "/NOTES.TXT"), "field notes");
            return;
        }
        const support::ShellResult fsck = e2e::check_volume(card_);
        EXPECT_EQ(fsck.status, 0) << fsck.output;
        EXPECT_EQ(e2e::bytes_free(card_), 0);
        const std::string data = e2e::read_file(card_, "DATA.FIL");
        EXPECT_EQ(data.find_first_not_of(' '), std::string::npos) << "DATA.FIL holds more than spaces";
        EXPECT_EQ(e2e::read_file(card_, "NOTES.TXT"), "field notes");
    }

    std::string in_use_notice() const {
        return "E: " + card_ + " is in use by another program, which holds its lock; let that run end first\n";
    }

    support::ScratchDir scratch;
    std::string image_;  // empty for a directory
    std::string card_;   // what E: is mapped to
    std::unique_ptr<support::LoopDevice> loop_;
    std::unique_ptr<support::TmpfsMount> mount_;
};

const std::regex permission_denied(
    "(\r\nWriting sector 1  2 )?\r\nPermission denied in (line No line number in )?module (SRAMPREP|HARDPREP) at "
    "address [0-9A-F]{4}:[0-9A-F]{4}\r\n");

// What `flock card` would do from a shell.
TEST_P(LockedCard, ACardThatAnotherProgramHoldsIsRefusedAndKeptAsItWas) {
    const int held = open(card_.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    const std::string before = contents();
    for (const char* program : {"sramprep", "hardprep"}) {
        SCOPED_TRACE(program);
        const e2e::ProgramResult result = e2e::run_program(e2e::built_program(program), run_on_card());
        EXPECT_EQ(result.exit_status, 70);
        EXPECT_TRUE(std::regex_match(result.output, permission_denied)) << result.output;
        EXPECT_EQ(result.errors, in_use_notice());
        EXPECT_TRUE(contents() == before) << "the card changed";
    }
    close(held);
}

// A fill held still in the middle, with the card half filled: a second
// fill on the card is refused, and the first ends with a whole card.
TEST_P(LockedCard, ASecondRunBesideAFillIsRefused) {
    e2e::PipedRun first(e2e::built_program("sramprep"), run_on_card());
    ASSERT_TRUE(first.read_until("Writing sector 1 ")) << "no fill";

    const int probe = open(card_.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0) << "the fill does not hold the card's lock";
    close(probe);
    const e2e::ProgramResult second = e2e::run_program(e2e::built_program("sramprep"), run_on_card());
    EXPECT_EQ(second.exit_status, 70);
    EXPECT_TRUE(std::regex_match(second.output, permission_denied)) << second.output;
    EXPECT_EQ(second.errors, in_use_notice());

    const e2e::ProgramResult result = first.finish();
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_GT(result.output.size(), 4 * first.pipe_capacity()) << "the fill could end while held";
    expect_filled_card();
}

INSTANTIATE_TEST_SUITE_P(Media, LockedCard,
                         ::testing::Values(Medium::ImageFile, Medium::BlockDevice, Medium::MountedDirectory),
                         support::CaseName());

}  // namespace
