// HARDPREP, built, on card images made by mkfs.fat and on a directory
// drive, checked with mtools and fsck.fat.

#include <regex>

#include <gtest/gtest.h>

#include "tests/e2e/built_programs.h"
#include "tests/support/card_tools.h"
#include "tests/support/host_file.h"
#include "tests/support/shell.h"
#include "tests/support/tmpfs_mount.h"

namespace {

using e2e::Finished;

// GoogleTest builds a new fixture for each test, so scratch and the image counter start afresh.
// The skip in SetUp also keeps the test body from running.
class HardprepCard : public ::testing::Test {
protected:
    void SetUp() override {
        if (!support::have_tool("mkfs.fat") || !support::have_tool("mdir"))
            GTEST_SKIP() << "dosfstools and mtools are needed";
    }
    // Each call makes a new image: the counter goes up before it is used, giving card1.img,
    // card2.img and so on, so the cases of a loop inside one test never share a card.
    std::string image(const std::string& mkfs_options = "-F 12 -s 1", int kib = 64) {
        const std::string path = scratch / ("card" + std::to_string(++images_) + ".img");
        e2e::make_image(path, mkfs_options, kib);
        return path;
    }
    // Only E: is mapped to the image. A test that passes another drive in `arguments` therefore
    // runs against a drive that has no card assigned.
    Finished hardprep(const std::string& image_path, const std::string& arguments = "E:", bool unprivileged = false) {
        return e2e::run_built(scratch, "hardprep", arguments, "DOSDRIVE_E=" + image_path,
                              unprivileged);
    }
    support::ScratchDir scratch;
    int images_ = 0;
};

// regex_match must cover the whole output, so anything printed before or after the report fails
// the check. The address is matched by form only, four uppercase hex digits on each side. `text`
// goes into the pattern unescaped, so it must hold no regex metacharacters.
void expect_report(const Finished& run, const std::string& text) {
    const std::regex form("\r\n" + text + " in module HARDPREP at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    EXPECT_TRUE(std::regex_match(run.output, form)) << "output: " << run.output;
}

TEST_F(HardprepCard, LeavesAnEmptyFileOnFreshAndUsedCards) {
    struct Card {
        const char* options;
        int kib;
    };
    // One card for each FAT type, since the directory entry and the cluster chain are stored
    // differently in them.
    for (const Card card : {Card{"-F 12 -s 1", 64}, Card{"-F 16", 32 * 1024}, Card{"-F 32", 64 * 1024}}) {
        const std::string img = image(card.options, card.kib);
        e2e::put_file(img, "NOTES.TXT", "field notes\r\n");

        const Finished first = hardprep(img);
        EXPECT_EQ(first.status, 0) << card.options;
        EXPECT_EQ(first.output, "");
        EXPECT_EQ(e2e::file_size(img, "DATA.FIL"), 0) << card.options;

        // Gives the next run clusters to free: with the 512-byte clusters of the first card, 30000
        // bytes take a chain of 59.
        e2e::put_file(img, "DATA.FIL", std::string(30000, 'L'));
        const Finished again = hardprep(img);
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(e2e::file_size(img, "DATA.FIL"), 0);
        // The snapshot comes after the second run because that run still had data to drop. The
        // third starts from an empty DATA.FIL and must leave the image byte for byte the same.
        const std::string after_two = support::read_text(img);
        EXPECT_EQ(hardprep(img).status, 0);
        EXPECT_EQ(support::read_text(img), after_two) << "a third run changes nothing";

        EXPECT_EQ(e2e::read_file(img, "NOTES.TXT"), "field notes\r\n");
        const support::ShellResult fsck = e2e::check_volume(img);
        EXPECT_EQ(fsck.status, 0) << fsck.output;
    }
}

TEST_F(HardprepCard, WorksOnAMountedCardDirectory) {
    const std::string card = scratch / "card";
    support::shell("mkdir " + support::shell_quoted(card));
    auto mount = support::TmpfsMount::mount(card, "size=64k");
    if (!mount)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // The old file has a lower-case name on a case-sensitive file system. A run that only created
    // a separate DATA.FIL would leave "old" in data.fil and fail the check below.
    support::shell("printf old > " + support::shell_quoted(card + "/data.fil") + " && printf keep > " +
                   support::shell_quoted(card + "/OTHER.TXT"));
    const Finished run = e2e::run_built(scratch, "hardprep", "E:", "DOSDRIVE_E=" + card);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_EQ(support::read_text(card + "/data.fil"), "");
    EXPECT_EQ(support::read_text(card + "/OTHER.TXT"), "keep");
}

TEST_F(HardprepCard, AReadOnlyFileOrADirectoryIsRefusedAndNothingChanges) {
    for (const bool directory : {false, true}) {
        const std::string img = image();
        if (directory) {
            // MTOOLS_SKIP_CHECK=1 turns off the geometry checks with which mtools may reject a
            // small or unusual image.
            support::shell("MTOOLS_SKIP_CHECK=1 mmd -i " + support::shell_quoted(img) + " ::/DATA.FIL");
        } else {
            e2e::put_file(img, "DATA.FIL", "logged");
            support::shell("MTOOLS_SKIP_CHECK=1 mattrib -i " + support::shell_quoted(img) + " +r ::/DATA.FIL");
        }
        // Taken once the directory or the read-only attribute is in place, as setting those up
        // changes the image too.
        const std::string before = support::read_text(img);
        const Finished run = hardprep(img);
        EXPECT_EQ(run.status, 75) << "directory " << directory;
        expect_report(run, "Path/File access error");
        EXPECT_EQ(support::read_text(img), before);
    }
}

TEST_F(HardprepCard, DrivesThatDoNotExistAreUnavailable) {
    const std::string img = image();
    // F: is a valid letter without a mapping, while "1:" and "::" have no drive letter at all. All
    // three end alike.
    for (const std::string arguments : {"F:", "1:", "::"}) {
        const Finished run = hardprep(img, arguments);
        EXPECT_EQ(run.status, 68) << arguments;
        expect_report(run, "Device unavailable");
    }
}

// An image without any write permission bit is write-protected for every
// user, root included.
TEST_F(HardprepCard, AWriteProtectedCardIsRefusedAndKeepsItsFile) {
    // Root passes the kernel's permission checks whatever the mode bits say, so a refusal there
    // has to come from the program looking at the mode itself.
    for (const bool unprivileged : {true, false}) {
        SCOPED_TRACE(unprivileged ? "as nobody" : "as the test's user");
        {
            const std::string img = image();
            support::shell("chmod 0444 " + support::shell_quoted(img));
            const Finished run = hardprep(img, "E:", unprivileged);
            EXPECT_EQ(run.status, 70);
            expect_report(run, "Permission denied");
            // -1 means that no DATA.FIL entry was made, which a size of 0 would not show.
            EXPECT_EQ(e2e::file_size(img, "DATA.FIL"), -1);
        }
        {
            const std::string img = image();
            // The file goes in before the chmod, while the image can still be written by an
            // ordinary user.
            e2e::put_file(img, "DATA.FIL", "logged data");
            support::shell("chmod 0444 " + support::shell_quoted(img));
            const Finished run = hardprep(img, "E:", unprivileged);
            EXPECT_EQ(run.status, 70);
            expect_report(run, "Permission denied");
            EXPECT_EQ(e2e::read_file(img, "DATA.FIL"), "logged data");
            // Only the owner or root may give it one.
            const std::string fix = unprivileged ? ", which only root may give it); run as root, or ask root to give "
                                                   "this user permission to write it"
                                                 : "; chmod u+w " + img + " gives it one)";
            // The parenthesis opened here is closed inside `fix`, in both of its variants.
            EXPECT_EQ(run.errors, "E: " + img + " is read-only: the card is write-protected (it has no write "
                                  "permission bit" + fix + "\n");
        }
    }
}

// E: is mapped here, but nothing exists at its path. That gives 71, as opposed to the 68 of a
// drive without a mapping.
TEST_F(HardprepCard, AMissingCardIsNotReady) {
    const Finished run = hardprep(scratch / "no-card-here.img");
    EXPECT_EQ(run.status, 71);
    expect_report(run, "Disk not ready");
}

}  // namespace
