#pragma once
// The primary partitions of a master boot record, for a drive mapped to one
// partition of a whole card or disk image.

#include <cstdint>
#include <optional>
#include <span>

#include "pc/fat/partition_table.h"
#include "pc/sector_device.h"

namespace pc::host {

// Where primary partition `number` (1 to 4) of the MBR in `sector` lies;
// nothing without the 55h AAh signature, for an empty entry (type 0 or no
// sectors) or for a number out of range.
std::optional<fat::PartitionExtent> mbr_partition(std::span<const uint8_t, sector_size> sector, int number);

}  // namespace pc::host
