#pragma once
// The primary partitions of an MBR partition table, where a whole card's
// FAT volume is looked for. A partition reaches no further than the start
// of the next one that the table lists: what lies there is not its own.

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

// Two listed partitions that share sectors: partition `number`, as its
// entry gives it, runs into partition `next_number`, which starts inside
// it (or where it starts). Such a table is damaged: which of the two owns
// the shared sectors cannot be told.
struct PartitionOverlap {
    uint64_t number = 0;  // 1 to 4
    PartitionExtent extent;
    uint64_t next_number = 0;
    uint32_t next_first = 0;
    bool operator==(const PartitionOverlap&) const = default;
};

// The first such pair in table order; none when the partitions that the
// MBR `sector` lists lie apart.
std::optional<PartitionOverlap> overlapping_partitions(std::span<const uint8_t> sector);

}  // namespace pc::fat
