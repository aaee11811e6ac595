#pragma once
// The kinds of card a drive can be mapped to, as a table of test cases: an
// image file, a block device (a loop device over an image), a mounted
// directory.

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/support/host_file.h"

namespace support {

enum class Medium { ImageFile, BlockDevice, MountedDirectory };

inline std::string name_of(Medium medium) {
    switch (medium) {
    case Medium::ImageFile:
        return "ImageFile";
    case Medium::BlockDevice:
        return "BlockDevice";
    case Medium::MountedDirectory:
        break;
    }
    return "MountedDirectory";
}

inline void PrintTo(Medium medium, std::ostream* out) { *out << name_of(medium); }

// What a card holds, to tell whether a run changed it: an image's or a
// device's bytes (a loop device read through itself, whose cache may hold
// what a run wrote), or a mounted directory's files.
inline std::string card_contents(const std::string& card, Medium medium) {
    if (medium != Medium::MountedDirectory)
        return read_text(card);
    std::string files;
    for (const auto& entry : std::filesystem::directory_iterator(card))
        files += entry.path().filename().string() + "=" + read_text(entry.path()) + ";";
    return files;
}

}  // namespace support
