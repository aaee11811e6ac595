#pragma once
// The primary partitions of an MBR partition table, where a whole card's
// FAT volume is looked for.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pc::fat {

// Where a partition lies on its medium, in sectors.
struct PartitionExtent {
    uint32_t first = 0;
    uint32_t count = 0;
    bool operator==(const PartitionExtent&) const = default;
};

// Where primary partition `number` (1 to 4, its entry in the table) of the
// MBR `sector` lies, as an mtools "partition=" names it; nothing without
// the 55h AAh signature, for an empty entry (type 0, no sectors or starting
// at sector 0) or for a number out of range.
std::optional<PartitionExtent> primary_partition(std::span<const uint8_t> sector, uint64_t number);

// The partitions that the MBR `sector` lists, in table order, whatever
// their type IDs (a FAT volume is found by its boot sector, as mtools finds
// one); an empty entry (type 0, no sectors or starting at sector 0) is left
// out. None when the sector has no 55h AAh signature.
std::vector<PartitionExtent> listed_partitions(std::span<const uint8_t> sector);

}  // namespace pc::fat
