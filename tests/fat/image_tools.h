#pragma once
// Real FAT tools for the tests: images made by mkfs.fat in a temporary
// directory, and mtools and fsck.fat run on them.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/shell.h"

namespace pc::fat::testing {

// Whether mkfs.fat, fsck.fat and the mtools used here can be run.
bool fat_tools_present();

struct ToolImage {
    std::string path;
    uint64_t offset = 0;  // bytes before the volume: the MBR and the gap after it
};

// `mkfs.fat -C ARGUMENTS PATH KIB`, or, with `partition_start` sectors, an
// image of `kib` with an MBR whose one partition holds the volume.
ToolImage make_tool_image(const std::string& path, const std::string& mkfs_arguments, uint64_t kib,
                          uint32_t partition_start = 0);

// "-i 'image@@offset'", the image argument of every mtools command.
std::string mtools_image(const ToolImage& image);

// fsck.fat -n on the volume (copied out of the image when it is in a partition).
support::ShellResult check_with_fsck(const ToolImage& image, const std::string& options = "-n");

// What mtools reads of the image's file `name`; the copy is expected to succeed.
std::vector<uint8_t> copied_out(const ToolImage& image, const std::string& name);

// The size that mdir lists for an 8.3 name ("DATA", "FIL"), or -1.
long long mdir_size(const std::string& listing, const std::string& base, const std::string& extension);

}  // namespace pc::fat::testing
