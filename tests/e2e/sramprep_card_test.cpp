// SRAMPREP, built, filling card images made by mkfs.fat, checked with
// mtools and fsck.fat; standard output redirected, byte for byte.

#include <regex>

#include <gtest/gtest.h>

#include "tests/e2e/built_programs.h"
#include "tests/programs/progress_stream.h"
#include "tests/support/card_tools.h"
#include "tests/support/host_file.h"
#include "tests/support/shell.h"

namespace {

using e2e::Finished;

class SramprepCard : public ::testing::Test {
protected:
    void SetUp() override {
        if (!support::have_tool("mkfs.fat") || !support::have_tool("mshowfat"))
            GTEST_SKIP() << "dosfstools and mtools are needed";
    }
    std::string image(const std::string& mkfs_options, int kib) {
        // The counter gives each image of a test its own path, starting at card1.img, so cards
        // made in a loop do not overwrite one another.
        const std::string path = scratch / ("card" + std::to_string(++images_) + ".img");
        e2e::make_image(path, mkfs_options, kib);
        return path;
    }
    // The card is passed as a whole image through DOSDRIVE_E; no mtools configuration is involved.
    Finished sramprep(const std::string& image_path, bool unprivileged = false) {
        return e2e::run_built(scratch, "sramprep", "E:", "DOSDRIVE_E=" + image_path,
                              unprivileged);
    }
    support::ScratchDir scratch;
    int images_ = 0;
};

// Empty contents count as only spaces too, so a caller has to check the size separately.
bool only_spaces(const std::string& contents) {
    return contents.find_first_not_of(' ') == std::string::npos;
}

TEST_F(SramprepCard, FillsEveryFreeByteWithBlocksOfSpaces) {
    struct Card {
        const char* options;
        int kib;
    };
    // The cards cover FAT12 and FAT16 with clusters from one to eight sectors, so the fill has to
    // end correctly for different cluster sizes.
    for (const Card card : {Card{"-F 12 -s 1", 64}, Card{"-F 12 -s 4", 1024}, Card{"-F 12 -s 2", 1024},
                            Card{"-F 16 -s 1", 32 * 1024}, Card{"-F 16 -s 8", 32 * 1024}}) {
        const std::string img = image(card.options, card.kib);
        // A file that is already there shows that the fill takes free space only; it is read back
        // below.
        e2e::put_file(img, "CONFIG.TXT", "rate=10\r\n");

        const Finished run = sramprep(img);

        EXPECT_EQ(run.status, 0) << card.options << run.errors;
        const long size = e2e::file_size(img, "DATA.FIL");
        // Stops at an empty or missing file, for which the checks on size and contents would mean
        // little.
        ASSERT_GT(size, 0) << card.options;
        EXPECT_EQ(size % 512, 0);
        EXPECT_EQ(e2e::bytes_free(img), 0) << card.options;
        // The counter runs two past the number of 512-byte sectors in the file: a file of 1024
        // bytes goes up to 4, and an empty one still shows 1 and 2, as the test of a card without
        // room spells out.
        EXPECT_EQ(run.output, progress::stream(size / 512 + 2)) << card.options;
        const std::string contents = e2e::read_file(img, "DATA.FIL");
        // The length read through the cluster chain has to agree with the size in the directory
        // entry.
        EXPECT_EQ(static_cast<long>(contents.size()), size);
        EXPECT_TRUE(only_spaces(contents)) << card.options;
        EXPECT_EQ(e2e::read_file(img, "CONFIG.TXT"), "rate=10\r\n");
        const support::ShellResult fsck = e2e::check_volume(img);
        EXPECT_EQ(fsck.status, 0) << fsck.output;
        // A fresh card gets one contiguous run of clusters.
        const support::ShellResult chain =
            support::shell("MTOOLS_SKIP_CHECK=1 mshowfat -i " + support::shell_quoted(img) + " ::/DATA.FIL");
        EXPECT_TRUE(std::regex_search(chain.output, std::regex("<[0-9]+-[0-9]+>\\s*$"))) << chain.output;
    }
}

TEST_F(SramprepCard, FillingAFilledCardAgainGivesTheSameCard) {
    const std::string img = image("-F 12 -s 1", 64);
    ASSERT_EQ(sramprep(img).status, 0);
    const long size = e2e::file_size(img, "DATA.FIL");
    // The second run starts with no free cluster, so it can reach the same size only by using the
    // space of the old DATA.FIL again.
    const Finished again = sramprep(img);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(e2e::file_size(img, "DATA.FIL"), size);
    EXPECT_EQ(again.output, progress::stream(size / 512 + 2));
    EXPECT_EQ(e2e::check_volume(img).status, 0);
}

TEST_F(SramprepCard, ACardWithoutRoomKeepsAnEmptyFile) {
    const std::string img = image("-F 12 -s 1", 64);
    const long room = e2e::bytes_free(img);
    // One file takes exactly the free bytes measured above. The root directory of a FAT12 card has
    // its own fixed area, so an entry for DATA.FIL still fits although no cluster is left.
    e2e::put_file(img, "FULL.BIN", std::string(static_cast<size_t>(room), 'F'));
    ASSERT_EQ(e2e::bytes_free(img), 0);

    const Finished run = sramprep(img);

    EXPECT_EQ(run.status, 0);
    // This is the count for a size of zero, 0 / 512 + 2 = 2, written out in full.
    EXPECT_EQ(run.output, "\r\nWriting sector 1  2 ");
    EXPECT_EQ(e2e::file_size(img, "DATA.FIL"), 0);
    EXPECT_EQ(e2e::check_volume(img).status, 0);
}

// An image without any write permission bit is write-protected for every
// user, root included.
TEST_F(SramprepCard, AWriteProtectedCardIsReportedAndKeepsItsFile) {
    // The address may vary from run to run, so only its form is matched; regex_match still
    // requires the rest of the output to be exact.
    const std::string report = " in line No line number in module SRAMPREP at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
    for (const bool unprivileged : {true, false}) {
        SCOPED_TRACE(unprivileged ? "as nobody" : "as the test's user");
        {
            // Without a DATA.FIL, the error has to come before any progress is shown.
            const std::string img = image("-F 12 -s 1", 64);
            support::shell("chmod 0444 " + support::shell_quoted(img));
            const std::string before = support::read_text(img);
            const Finished run = sramprep(img, unprivileged);
            EXPECT_EQ(run.status, 70);
            EXPECT_TRUE(std::regex_match(run.output, std::regex("\r\nPermission denied" + report))) << run.output;
            EXPECT_TRUE(support::read_text(img) == before) << "the card changed";
        }
        {
            const std::string img = image("-F 12 -s 1", 64);
            // The file must go in before chmod takes the write permission away. With an old
            // DATA.FIL the program counts to 2 before it reports the error, and the comparison
            // below shows that even then no byte of the card was changed.
            e2e::put_file(img, "DATA.FIL", std::string(3000, 'd'));
            support::shell("chmod 0444 " + support::shell_quoted(img));
            const std::string before = support::read_text(img);
            const Finished run = sramprep(img, unprivileged);
            EXPECT_EQ(run.status, 70);
            EXPECT_TRUE(std::regex_match(run.output,
                                         std::regex("\r\nWriting sector 1  2 \r\nPermission denied" + report)))
                << run.output;
            EXPECT_TRUE(support::read_text(img) == before) << "the card changed";
        }
    }
}

}  // namespace
