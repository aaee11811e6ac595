#pragma once
// What a medium holds where no FAT volume is: told from the signatures in
// its first sectors, for the notice that says the card is not formatted.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pc::host {

// The first sectors that are looked at: enough for the superblock of
// ext2/3/4, the last signature (at byte 1024).
inline constexpr size_t contents_sectors = 4;

// A phrase for a notice, such as "an ext4 file system" or "only zeros, as
// on a card never formatted", from the first bytes of the medium (all of
// them when it is shorter than contents_sectors sectors).
std::string medium_contents(std::span<const uint8_t> start);

// A boot sector that names its FAT type (which may yet describe no volume
// that the engine takes: one of 4096-byte sectors, say).
bool is_fat_boot_sector(std::span<const uint8_t> sector);
bool is_gpt_disk(std::span<const uint8_t> start);
// A boot signature in sector 0 of a medium that is no file system: an MBR.
bool is_partition_table(std::span<const uint8_t> start);

// A FAT boot sector whose count of clusters does not fit the FAT type that
// its layout declares: FAT32 (no 16-bit FAT size) with fewer than 65,525
// clusters, which Windows and mtools take for FAT16, or a FAT12 or FAT16
// with a count outside that type's range.
struct ClusterCountMismatch {
    int declared_bits = 0;  // 12, 16 or 32
    uint64_t clusters = 0;
    uint32_t sectors_per_cluster = 0;

    bool too_few() const;
    // The range of the declared type.
    uint64_t fewest() const;
    uint64_t most() const;
};

std::optional<ClusterCountMismatch> cluster_count_mismatch(std::span<const uint8_t> boot_sector);

// "65,525": counts in notices are read by people.
std::string with_thousands(uint64_t number);

}  // namespace pc::host
