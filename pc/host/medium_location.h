#pragma once
// Where a drive's medium is on the host.

#include <cstdint>
#include <string>

namespace pc::host {

struct MediumLocation {
    std::string path;     // a directory, an image file or a block device
    uint64_t offset = 0;  // bytes before the volume (or before the partition table)
    int partition = 0;    // 1 to 4: that primary partition of an MBR; 0 = none
    bool operator==(const MediumLocation&) const = default;
};

}  // namespace pc::host
