#pragma once
// The primary partitions of a master boot record, for a drive mapped to one
// partition of a whole card or disk image.

#include <cstdint>
#include <optional>
#include <span>

#include "pc/sector_device.h"

namespace pc::host {

// The first sector of primary partition `number` (1 to 4) of the MBR in
// `sector`; nothing without the 55h AAh signature, for an empty entry
// (type 0 or no sectors) or for a number out of range.
std::optional<uint32_t> mbr_partition_start(std::span<const uint8_t, sector_size> sector, int number);

}  // namespace pc::host
