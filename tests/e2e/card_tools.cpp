/*
 * Drives mkfs.fat, mtools and fsck.fat through the shell to make, fill, read and check FAT images.
 * File contents travel through a temporary host file, because mcopy copies between an image and
 * host files. make_image and put_file record a failed command as a test failure, while the queries
 * report it in what they return.
 */
#include "tests/e2e/card_tools.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace e2e {

void make_image(const std::string& image, const std::string& mkfs_options, int kib) {
    const Command made = shell("mkfs.fat -C " + mkfs_options + " " + shell_quoted(image) + " " + std::to_string(kib));
    // ASSERT_EQ returns from this function only; the calling test goes on unless it checks for the
    // failure itself.
    ASSERT_EQ(made.status, 0) << made.output;
}

namespace {

const std::string mtools = "MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1 ";

}  // namespace

void put_file(const std::string& image, const std::string& name, const std::string& contents) {
    ScratchDir scratch;
    const std::string source = scratch / "source";
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // mcopy reads them.
    std::ofstream(source, std::ios::binary) << contents;
    const Command copied = shell(mtools + "mcopy -o -i " + shell_quoted(image) + " " + shell_quoted(source) + " " +
                                 shell_quoted("::/" + name));
    ASSERT_EQ(copied.status, 0) << copied.output;
}

std::string read_file(const std::string& image, const std::string& name) {
    ScratchDir scratch;
    const std::string target = scratch / "target";
    const Command copied =
        shell(mtools + "mcopy -n -i " + shell_quoted(image) + " " + shell_quoted("::/" + name) + " " + shell_quoted(target));
    // The tool's message in angle brackets makes a comparison of contents fail with the reason in
    // view.
    if (copied.status != 0)
        return "<" + copied.output + ">";
    return read_bytes(target);
}

long file_size(const std::string& image, const std::string& name) {
    // The first listing only tells whether the name exists; the second gives the lines to parse.
    const Command listed = shell(mtools + "mdir -b -i " + shell_quoted(image) + " " + shell_quoted("::/" + name));
    if (listed.status != 0)
        return -1;
    const Command sized = shell(mtools + "mdir -i " + shell_quoted(image) + " " + shell_quoted("::/" + name));
    std::smatch match;
    const std::string base = name.substr(name.find_last_of('/') + 1);
    // mdir pads name and extension into separate columns, so DATA.FIL is listed as "DATA     FIL"
    // and only the stem can match the line's start.
    const std::string stem = base.substr(0, base.find('.'));
    std::istringstream lines(sized.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(stem, 0) != 0)
            continue;
        // The size is the number before the date's year, perhaps grouped by spaces: " 1 048 576
        // 2024-" captures "1 048 576", which becomes 1048576 once the spaces are erased.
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
    const Command listed = shell(mtools + "mdir -i " + shell_quoted(image) + " ::/");
    static const std::regex free_bytes(R"(([0-9][0-9 ]*) bytes free)");
    std::smatch match;
    // A failed listing has no such line either, so it too gives -1.
    if (!std::regex_search(listed.output, match, free_bytes))
        return -1;
    std::string digits = match[1];
    digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
    return std::stol(digits);
}

// With -n fsck.fat only reports and leaves the image unchanged.
Command check_volume(const std::string& image) { return shell("fsck.fat -n " + shell_quoted(image)); }

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace e2e
