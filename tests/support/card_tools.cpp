/*
 * Builds shell commands for mkfs.fat, mtools and fsck.fat, with paths quoted, and turns their exit
 * status and printed text into results. The functions that write to an image fail the running test
 * when the tool fails. Those that read report failure in their result instead: a text in angle
 * brackets, -1 or the shell's status. File contents pass through a file in a scratch directory,
 * since mcopy copies between files.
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

#include "tests/support/host_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace e2e {

void make_image(const std::string& image, const std::string& mkfs_options, int kib) {
    const support::ShellResult made =
        support::shell("mkfs.fat -C " + mkfs_options + " " + support::shell_quoted(image) + " " + std::to_string(kib));
    // ASSERT_EQ leaves only this function, which must return void for it; the calling test runs on
    // unless it checks for the failure.
    ASSERT_EQ(made.status, 0) << made.output;
}

namespace {

// Environment settings for the one command they precede; the space at the end separates them from
// it.
const std::string mtools = "MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1 ";

}  // namespace

void put_file(const std::string& image, const std::string& name, const std::string& contents) {
    support::ScratchDir scratch;
    const std::string source = scratch / "source";
    support::write_text(source, contents);
    // -o overwrites a file of that name without asking, so no prompt can hold up the test.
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
    // In brackets, the tool's message shows up in the failed comparison in place of the contents.
    if (copied.status != 0)
        return "<" + copied.output + ">";
    return support::read_text(target);
}

long file_size(const std::string& image, const std::string& name) {
    // This first listing only tells whether the file exists; the size comes from the full listing
    // below.
    const support::ShellResult listed = support::shell(mtools + "mdir -b -i " + support::shell_quoted(image) + " " +
                                                       support::shell_quoted("::/" + name));
    if (listed.status != 0)
        return -1;
    const support::ShellResult sized =
        support::shell(mtools + "mdir -i " + support::shell_quoted(image) + " " + support::shell_quoted("::/" + name));
    std::smatch match;
    const std::string base = name.substr(name.find_last_of('/') + 1);
    // The full listing pads name and extension into columns without a dot, so its lines are
    // matched by the part before the dot.
    const std::string stem = base.substr(0, base.find('.'));
    std::istringstream lines(sized.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(stem, 0) != 0)
            continue;
        // The size is the number before the year of the date. It may be grouped with spaces: "12
        // 288 2024-" yields "12 288", which becomes 12288 below.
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
    // The exit status is not looked at; a failed mdir shows as a missing summary line and gives
    // -1.
    if (!std::regex_search(listed.output, match, free_bytes))
        return -1;
    std::string digits = match[1];
    digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
    return std::stol(digits);
}

support::ShellResult check_volume(const std::string& image) {
    // -n keeps fsck.fat from writing to the image it checks.
    return support::shell("fsck.fat -n " + support::shell_quoted(image));
}

}  // namespace e2e
