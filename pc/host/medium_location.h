#pragma once
// Where a drive's medium is on the host.

#include <cstdint>
#include <string>

namespace pc::host {

struct MediumLocation {
    std::string path;     // a directory, an image file or a block device
    uint64_t offset = 0;  // bytes before the volume (or before the partition table)
    int partition = 0;    // 1 to 4: that primary partition of an MBR; 0 = none
    // Described in an mtools file, and so read as mtools reads it: a FAT
    // volume right at the offset or the partition's start, or nothing (no
    // search of the partitions, no directory).
    bool as_mtools = false;
    bool operator==(const MediumLocation&) const = default;
};

}  // namespace pc::host
