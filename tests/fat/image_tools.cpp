/*
 * Builds FAT images by running mkfs.fat through the shell and reads them back with mtools and
 * fsck.fat. An image is a path plus the byte offset of its volume, and that offset decides how
 * each tool is pointed at it: mtools takes it as a suffix to the path, while fsck.fat gets a
 * temporary copy of the volume alone. Paths are shell-quoted, but option strings go into the
 * command as they are. Callers ask whether the tools are present before they make an image, since
 * a failed mkfs.fat throws.
 */
#include "image_tools.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/host_file.h"

namespace pc::fat::testing {

namespace {

// The sbin directories are tried as well, because an ordinary user's PATH often leaves them out.
bool on_path(const std::string& tool) {
    return support::shell("command -v " + tool + " >/dev/null 2>&1 || test -x /usr/sbin/" + tool +
                          " || test -x /sbin/" + tool)
               .status == 0;
}

// Writes an MBR with one FAT16 (LBA) partition from `start` to the end.
void write_partition_table(const std::string& path, uint32_t start, uint64_t sectors) {
    std::vector<uint8_t> mbr(512, 0);
    uint8_t* entry = mbr.data() + 446;
    // FE FF FF in both the start and the end CHS fields is the usual mark for an address to be
    // taken from the LBA fields instead.
    entry[1] = 0xFE;
    entry[2] = 0xFF;
    entry[3] = 0xFF;
    entry[4] = 0x0E;
    entry[5] = 0xFE;
    entry[6] = 0xFF;
    entry[7] = 0xFF;
    // `start` must lie below `sectors`, or the subtraction wraps. For 20 MiB and a start of 2048
    // it is 40960 - 2048 = 38912.
    const auto count = static_cast<uint32_t>(sectors - start);
    for (int i = 0; i < 4; ++i) {
        // Both fields are little-endian: 2048 is stored as 00 08 00 00.
        entry[8 + i] = static_cast<uint8_t>(start >> (8 * i));
        entry[12 + i] = static_cast<uint8_t>(count >> (8 * i));
    }
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    // Opening for input and output keeps the file's contents and size; output alone would truncate
    // it.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.write(reinterpret_cast<const char*>(mbr.data()), static_cast<std::streamsize>(mbr.size()));
}

}  // namespace

bool fat_tools_present() {
    // Probed once per process, as each probe starts a shell.
    static const bool present = [] {
        for (const char* tool : {"mkfs.fat", "fsck.fat", "mtype", "mcopy", "mdir", "mmd"})
            if (!on_path(tool))
                return false;
        return true;
    }();
    return present;
}

ToolImage make_tool_image(const std::string& path, const std::string& mkfs_arguments, uint64_t kib,
                          uint32_t partition_start) {
    ToolImage image{path, uint64_t{partition_start} * 512};
    support::ShellResult made;
    if (partition_start == 0) {
        made = support::shell("mkfs.fat -C " + mkfs_arguments + " " + support::shell_quoted(path) + " " +
                              std::to_string(kib));
    } else {
        std::ofstream(path, std::ios::binary | std::ios::trunc).close();
        std::filesystem::resize_file(path, kib * 1024);
        write_partition_table(path, partition_start, kib * 2);
        // mkfs.fat counts sectors for the offset but KiB for the size: 20480 - 2048 / 2 = 19456
        // KiB, the 38912 sectors of the partition entry. The two agree for an even start.
        made = support::shell("mkfs.fat --offset " + std::to_string(partition_start) + " " + mkfs_arguments + " " +
                              support::shell_quoted(path) + " " + std::to_string(kib - partition_start / 2));
    }
    if (made.status != 0)
        throw std::runtime_error("mkfs.fat failed: " + made.output);
    return image;
}

std::string mtools_image(const ToolImage& image) {
    return "-i " + support::shell_quoted(image.path + (image.offset ? "@@" + std::to_string(image.offset) : ""));
}

support::ShellResult check_with_fsck(const ToolImage& image, const std::string& options) {
    if (image.offset == 0)
        return support::shell("fsck.fat " + options + " " + support::shell_quoted(image.path));
    const std::string volume = image.path + ".volume";
    const support::ShellResult copied =
        support::shell("tail -c +" + std::to_string(image.offset + 1) + " " + support::shell_quoted(image.path) +
                       " > " + support::shell_quoted(volume));
    if (copied.status != 0)
        return copied;
    // Any repair made here is lost with the copy; just an image without an offset is repaired in
    // place.
    support::ShellResult result = support::shell("fsck.fat " + options + " " + support::shell_quoted(volume));
    std::filesystem::remove(volume);
    return result;
}

std::vector<uint8_t> copied_out(const ToolImage& image, const std::string& name) {
    const std::string out = image.path + ".out";
    std::filesystem::remove(out);
    const support::ShellResult copied = support::shell("mcopy -n " + mtools_image(image) + " " +
                                                       support::shell_quoted("::" + name) + " " +
                                                       support::shell_quoted(out));
    EXPECT_EQ(copied.status, 0) << copied.output;
    std::vector<uint8_t> bytes = support::read_bytes(out);
    std::filesystem::remove(out);
    return bytes;
}

long long mdir_size(const std::string& listing, const std::string& base, const std::string& extension) {
    // mdir pads the base name to eight columns, so "DATA" and "FIL" are looked for as "DATA", five
    // spaces, "FIL".
    std::string name = base;
    name.resize(8, ' ');
    name += " " + extension;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        // The name must be followed by a space or the line's end, or an extension "TX" would match
        // "TXT".
        if (line.compare(0, name.size(), name) != 0 || (line.size() > name.size() && line[name.size()] != ' '))
            continue;
        std::istringstream rest(line.substr(name.size()));
        long long size = -1;
        rest >> size;
        return size;
    }
    return -1;
}

}  // namespace pc::fat::testing
