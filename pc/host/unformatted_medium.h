#pragma once
// What a card holds where no FAT volume is found, and where mkfs.fat (or
// the host's formatter) must put one so that it erases nothing else: the
// medium from its first sector, or on a card with a partition table, the
// partition that is meant for FAT (a FAT type ID, or a FAT boot sector at
// its start), and nothing past it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "pc/host/medium_contents.h"
#include "pc/base/sector_device.h"

namespace pc::host {

struct FormatPlace {
    int partition = 0;          // 1 to 4; 0 for the whole medium
    uint64_t first_sector = 0;  // on the medium
    uint64_t sectors = 0;       // what the volume may fill
    bool operator==(const FormatPlace&) const = default;
};

struct UnformattedMedium {
    std::string contents;  // what is there instead: medium_contents of the place, or of the medium
    // None where no place is safe to format: a partition table with no
    // FAT partition, a GPT disk, a medium that could not be read.
    std::optional<FormatPlace> place;
    std::optional<ClusterCountMismatch> mismatch;  // a FAT boot sector there whose type does not fit its count
    bool gpt = false;                              // a GPT disk, whose partitions are not read
};

// `start`: the medium's first contents_sectors sectors (fewer on a shorter one).
UnformattedMedium unformatted_medium(SectorDevice& device, std::span<const uint8_t> start);

}  // namespace pc::host
