#pragma once
// Where things are on a FAT volume: the layout that its boot sector
// describes, and the arithmetic of clusters and FAT entries. Sector numbers
// here count from the volume's boot sector.

#include <bit>
#include <cstdint>
#include <optional>
#include <span>

namespace pc::fat {

enum class FatType : uint8_t { Fat12, Fat16, Fat32 };

// The counts of data clusters where FAT16 and FAT32 begin.
inline constexpr uint64_t fat12_cluster_limit = 4085;
inline constexpr uint64_t fat16_cluster_limit = 65525;

// The type follows from the number of data clusters alone.
FatType fat_type_for_cluster_count(uint64_t clusters);

// Bytes that one FAT copy needs for every cluster number up to the last.
uint64_t fat_bytes_needed(FatType type, uint64_t clusters);

// Sectors of a fixed root directory with room for `root_entries` entries.
uint32_t root_dir_sectors(uint32_t root_entries);

struct Geometry {
    FatType type = FatType::Fat12;
    uint32_t total_sectors = 0;
    uint32_t reserved_sectors = 0;  // also the first sector of the first FAT
    uint32_t fat_count = 0;
    uint32_t fat_sectors = 0;       // of one FAT copy
    uint32_t root_entry_count = 0;  // FAT12/16: the fixed root directory
    uint32_t root_dir_sector = 0;
    uint32_t root_dir_sectors = 0;
    uint32_t first_data_sector = 0;
    uint32_t sectors_per_cluster = 0;
    uint32_t cluster_count = 0;
    uint32_t root_cluster = 0;    // FAT32: the root directory's first cluster
    uint32_t fs_info_sector = 0;  // FAT32: 0 when there is none
    uint8_t media = 0;

    uint32_t last_cluster() const { return cluster_count + 1; }
    bool valid_cluster(uint32_t cluster) const { return cluster >= 2 && cluster <= last_cluster(); }
    uint32_t cluster_bytes() const { return sectors_per_cluster * 512; }
    // A byte position's cluster within a file, and its offset in that
    // cluster: a cluster is a power of two of sectors, so these shift and
    // mask rather than divide, as every block written asks them.
    uint32_t cluster_index(uint32_t position) const {
        return position >> (9 + std::countr_zero(sectors_per_cluster));
    }
    uint32_t within_cluster(uint32_t position) const { return position & (cluster_bytes() - 1); }
    uint32_t cluster_sector(uint32_t cluster) const {
        return first_data_sector + (cluster - 2) * sectors_per_cluster;
    }
    uint32_t fat_sector(uint32_t copy, uint32_t index) const {
        return reserved_sectors + copy * fat_sectors + index;
    }
    bool fixed_root() const { return type != FatType::Fat32; }

    // FAT entry values; asked for at every link of a chain.
    uint32_t entry_mask() const {
        switch (type) {
        case FatType::Fat12: return 0x0FFF;
        case FatType::Fat16: return 0xFFFF;
        case FatType::Fat32: return 0x0FFFFFFF;
        }
        return 0;
    }
    uint32_t end_of_chain_mark() const { return entry_mask(); }
    bool is_end_of_chain(uint32_t value) const { return value >= (entry_mask() & ~7u); }
    // Byte offset of a cluster's entry within one FAT copy.
    uint32_t entry_offset(uint32_t cluster) const {
        switch (type) {
        case FatType::Fat12: return cluster + cluster / 2;
        case FatType::Fat16: return cluster * 2;
        case FatType::Fat32: return cluster * 4;
        }
        return 0;
    }
    // The bytes an entry touches; a 12-bit FAT12 entry shares its two with
    // a neighbour, and they may lie in two FAT sectors.
    uint32_t entry_bytes() const { return type == FatType::Fat32 ? 4 : 2; }
};

// The layout of the volume whose boot sector is `sector`, or nothing when it
// is not a FAT volume this engine can use (512-byte sectors only).
std::optional<Geometry> parse_boot_sector(std::span<const uint8_t> sector);

}  // namespace pc::fat
