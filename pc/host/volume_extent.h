#pragma once
// Where on a card's image file or block device a drive's FAT volume may
// lie: in the partition that its location names, or from the location's
// offset up to the next partition that the card's table lists. Whichever
// way a drive is named, its volume reaches into no partition but its own,
// and a card whose table lists partitions that overlap is damaged.

#include <cstdint>
#include <span>
#include <string>

#include "pc/host/image_device.h"
#include "pc/host/medium_location.h"

namespace pc::host {

// The byte of the medium that holds the partition table to read: the
// offset of a location that names a partition, else the medium's start.
uint64_t partition_table_offset(const MediumLocation& location);

struct VolumeExtent {
    enum class Finding : uint8_t {
        Bounded,                // `offset` and `bytes` hold the volume
        NoSuchPartition,        // the location names a partition that the table does not list
        OverlappingPartitions,  // a damaged card
    };
    Finding finding = Finding::Bounded;
    uint64_t offset = 0;
    uint64_t bytes = whole_image;
    std::string problem;  // the notice's text after the path, for the other findings
};

// `table` is the sector at partition_table_offset(location), or less of
// it where the medium ends first. A table sector that is a FAT boot sector
// lists nothing.
VolumeExtent volume_extent(const MediumLocation& location, std::span<const uint8_t> table);

}  // namespace pc::host
