#pragma once
// Finding a FAT volume inside an MBR partition table.

#include <cstdint>
#include <optional>
#include <span>

namespace pc::fat {

// The partition types that hold FAT volumes: FAT12, FAT16 (small, large,
// LBA) and FAT32 (CHS, LBA).
bool is_fat_partition_type(uint8_t type);

// The first sector of the first FAT partition listed in the MBR `sector`,
// or nothing when the sector is no MBR or lists no such partition.
std::optional<uint32_t> first_fat_partition(std::span<const uint8_t> sector);

}  // namespace pc::fat
