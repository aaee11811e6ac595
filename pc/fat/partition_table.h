#pragma once
// Finding a FAT volume inside an MBR partition table.

#include <cstdint>
#include <optional>
#include <span>

namespace pc::fat {

// Where a partition lies on its medium, in sectors.
struct PartitionExtent {
    uint32_t first = 0;
    uint32_t count = 0;
    bool operator==(const PartitionExtent&) const = default;
};

// The partition types that hold FAT volumes: FAT12, FAT16 (small, large,
// LBA) and FAT32 (CHS, LBA).
bool is_fat_partition_type(uint8_t type);

// The first FAT partition listed in the MBR `sector`, or nothing when the
// sector is no MBR or lists no such partition.
std::optional<PartitionExtent> first_fat_partition(std::span<const uint8_t> sector);

}  // namespace pc::fat
