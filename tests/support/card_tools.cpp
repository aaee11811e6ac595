/*
 * Makes, fills, reads and checks card images on the host by running mkfs.fat, mtools and fsck.fat
 * through the shell, so the tests judge a card by tools independent of the simulated machine.
 * Setup steps report trouble as gtest failures, while the readers return a value that no good
 * result has. Files pass in and out through a scratch directory that each call makes for itself.
 */
#include "tests/support/card_tools.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "pc/tools/memory_device.h"
#include "tests/support/card_footprint.h"
#include "tests/support/host_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace e2e {

void make_image(const std::string& image, const std::string& mkfs_options, int kib) {
    // The options go in unquoted so that one string can hold several; the path is quoted. The size
    // counts blocks of 1024 bytes.
    const support::ShellResult made =
        support::shell("mkfs.fat -C " + mkfs_options + " " + support::shell_quoted(image) + " " + std::to_string(kib));
    // A failed ASSERT leaves only this function, so a caller carries on unless it checks for the
    // failure itself.
    ASSERT_EQ(made.status, 0) << made.output;
}

namespace {

// Goes straight in front of a command as its environment, hence the space at the end.
const std::string mtools = "MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1 ";

}  // namespace

void put_file(const std::string& image, const std::string& name, const std::string& contents) {
    support::ScratchDir scratch;
    const std::string source = scratch / "source";
    support::write_text(source, contents);
    // With -o mcopy replaces a file of that name without asking, which would otherwise wait for an
    // answer.
    const support::ShellResult copied =
        support::shell(mtools + "mcopy -o -i " + support::shell_quoted(image) + " " + support::shell_quoted(source) +
                       " " + support::shell_quoted("::/" + name));
    ASSERT_EQ(copied.status, 0) << copied.output;
}

std::string read_file(const std::string& image, const std::string& name) {
    support::ScratchDir scratch;
    const std::string target = scratch / "target";
    const support::ShellResult copied =
        support::shell(mtools + "mcopy -n -i " + support::shell_quoted(image) + " " +
                       support::shell_quoted("::/" + name) + " " + support::shell_quoted(target));
    // The error text comes back in angle brackets, so a comparison with the expected contents
    // fails and shows the reason.
    if (copied.status != 0)
        return "<" + copied.output + ">";
    return support::read_text(target);
}

long file_size(const std::string& image, const std::string& name) {
    const support::ShellResult listed = support::shell(mtools + "mdir -b -i " + support::shell_quoted(image) + " " +
                                                       support::shell_quoted("::/" + name));
    // The first, bare listing only settles whether the file is there; -1 keeps a missing file
    // apart from an empty one.
    if (listed.status != 0)
        return -1;
    const support::ShellResult sized =
        support::shell(mtools + "mdir -i " + support::shell_quoted(image) + " " + support::shell_quoted("::/" + name));
    std::smatch match;
    const std::string base = name.substr(name.find_last_of('/') + 1);
    // mdir prints name and extension in separate columns, so the line is found by the part before
    // the dot: LOGS/OLD.LOG is looked for as OLD.
    const std::string stem = base.substr(0, base.find('.'));
    std::istringstream lines(sized.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(stem, 0) != 0)
            continue;
        // The size is the number just before the year of the date, and may have spaces between
        // groups of digits: "204 800 2025-" gives 204800.
        static const std::regex size(R"(\s([0-9][0-9 ]*[0-9]|[0-9])\s+[0-9]{4}-)");
        if (std::regex_search(line, match, size)) {
            std::string digits = match[1];
            digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
            return std::stol(digits);
        }
    }
    return -1;
}

long bytes_free(const std::string& image) {
    const support::ShellResult listed = support::shell(mtools + "mdir -i " + support::shell_quoted(image) + " ::/");
    static const std::regex free_bytes(R"(([0-9][0-9 ]*) bytes free)");
    std::smatch match;
    // The exit status is not looked at; a listing that failed lacks this line and gives -1.
    if (!std::regex_search(listed.output, match, free_bytes))
        return -1;
    std::string digits = match[1];
    digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
    return std::stol(digits);
}

support::ShellResult check_volume(const std::string& image) {
    // With -n fsck.fat only reports and leaves the image as it was, so the bytes can still be
    // compared afterwards.
    return support::shell("fsck.fat -n " + support::shell_quoted(image));
}

bool have_card_tools() {
    // mmd stands here for the rest of mtools, mcopy and mdir included.
    return support::have_tool("mkfs.fat") && support::have_tool("fsck.fat") && support::have_tool("mmd");
}

void make_card_with_files(const std::string& image, const std::string& mkfs_options, int kib, bool old_data_file) {
    make_image(image, mkfs_options, kib);
    // The old data file goes in between the other files, so clusters in use lie on both sides of
    // its chain.
    put_file(image, "CONFIG.TXT", "rate=10\r\nunits=mm\r\n");
    if (old_data_file)
        put_file(image, "DATA.FIL", std::string(200 * 1024, 'D'));
    // The status is not checked here; without the directory the copy of OLD.LOG into it fails and
    // reports.
    support::shell("MTOOLS_SKIP_CHECK=1 mmd -i " + support::shell_quoted(image) + " ::/LOGS");
    put_file(image, "LOGS/OLD.LOG", std::string(5000, 'L'));
    put_file(image, "NOTES.TXT", "calibrated\r\n");
}

void expect_a_clean_end(const std::string& image, const std::vector<uint8_t>& before) {
    const support::ShellResult checked = check_volume(image);
    EXPECT_EQ(checked.status, 0) << checked.output;
    const std::vector<uint8_t> after = support::read_bytes(image);
    EXPECT_EQ(support::changes_not_ours(before, after), std::vector<std::string>{});
    pc::tools::MemoryDevice original(before);
    pc::tools::MemoryDevice card(after);
    EXPECT_EQ(support::files_not_ours(card), support::files_not_ours(original));
    // A missing file fails the next check, since the bracketed error text is not blank. An empty
    // file passes both.
    const std::string data = read_file(image, "DATA.FIL");
    EXPECT_EQ(data.find_first_not_of(' '), std::string::npos) << "DATA.FIL holds more than blocks of spaces";
    EXPECT_EQ(data.size() % 512, 0u);
}

}  // namespace e2e
