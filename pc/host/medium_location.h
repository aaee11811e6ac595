#pragma once
// Where a drive's medium is on the host, and how the mapping that names it
// is read: a DOSDRIVE_ variable and an mtools description both map a
// letter to one of these.

#include <cstdint>
#include <string>

namespace pc::host {

struct MediumLocation {
    std::string path;        // a directory, an image file or a block device
    uint64_t offset = 0;     // bytes before the volume (or before the partition table)
    uint64_t partition = 0;  // 1 to 4: that primary partition of an MBR; 0 = none
    bool operator==(const MediumLocation&) const = default;
};

enum class Mapping : uint8_t {
    // DOSDRIVE_E=PATH: a directory, or a FAT volume at the start of the
    // path or in the first partition that holds one.
    Dosdrive,
    // An mtools description, read as mtools reads it: a FAT volume right at
    // the offset or the partition's start, or nothing (no search of the
    // partitions, no directory).
    Mtools,
};

}  // namespace pc::host
