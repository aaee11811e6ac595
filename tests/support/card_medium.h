#pragma once
// The kinds of card a drive can be mapped to, as a table of test cases: an
// image file, a block device (a loop device over an image), a mounted
// directory.

#include <ostream>
#include <string>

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

}  // namespace support
