/*
 * Turns a raw boot sector into a Geometry, or into nothing when a check fails. The parser copies
 * the fields, places the root directory and data area after the FATs, and counts the clusters that
 * fit. That count picks the FAT type, which then decides how large the FAT must be and which root
 * directory rules apply, so the order of the steps matters.
 */
#include "pc/fat/geometry.h"

#include <cstring>

#include "pc/fat/on_disk.h"

namespace pc::fat {

namespace {

// The highest cluster number is the count plus 1, here 0x0FFFFFF6, just below the bad-cluster mark
// 0x0FFFFFF7.
constexpr uint64_t fat32_cluster_limit = 0x0FFFFFF5;

bool power_of_two(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }


}  // namespace

// Bytes that one FAT copy needs for every cluster number up to the last.
uint64_t fat_bytes_needed(FatType type, uint64_t clusters) {
    const uint64_t entries = clusters + 2;
    switch (type) {
    case FatType::Fat12:
        // Rounds an odd half byte up: 1 cluster makes 3 entries, 4.5 bytes, so 5.
        return (entries * 3 + 1) / 2;
    case FatType::Fat16:
        return entries * 2;
    case FatType::Fat32:
        return entries * 4;
    }
    return 0;
}

uint32_t root_dir_sectors(uint32_t root_entries) { return (root_entries * 32 + 511) / 512; }

FatType fat_type_for_cluster_count(uint64_t clusters) {
    if (clusters < fat12_cluster_limit)
        return FatType::Fat12;
    if (clusters < fat16_cluster_limit)
        return FatType::Fat16;
    return FatType::Fat32;
}

std::optional<Geometry> parse_boot_sector(std::span<const uint8_t> sector) {
    if (sector.size() < 512)
        return std::nullopt;
    Fat32BootSector boot;
    std::memcpy(&boot, sector.data(), sizeof boot);
    const BiosParameterBlock& bpb = boot.bpb;
    if (bpb.jump[0] != 0xEB && bpb.jump[0] != 0xE9)
        return std::nullopt;
    // Geometry shifts and masks by the cluster size, which works only for a power of two.
    if (bpb.bytes_per_sector.get() != 512 || !power_of_two(bpb.sectors_per_cluster))
        return std::nullopt;
    if (bpb.reserved_sectors.get() == 0 || bpb.fat_count == 0)
        return std::nullopt;

    Geometry g;
    g.total_sectors = bpb.total_sectors_16.get() != 0 ? bpb.total_sectors_16.get() : bpb.total_sectors_32.get();
    g.fat_sectors = bpb.fat_size_16.get() != 0 ? bpb.fat_size_16.get() : boot.ext.fat_size_32.get();
    g.reserved_sectors = bpb.reserved_sectors.get();
    g.fat_count = bpb.fat_count;
    g.sectors_per_cluster = bpb.sectors_per_cluster;
    g.root_entry_count = bpb.root_entry_count.get();
    g.media = bpb.media;
    if (g.total_sectors == 0 || g.fat_sectors == 0)
        return std::nullopt;

    g.root_dir_sectors = root_dir_sectors(g.root_entry_count);
    // In 64 bits the product cannot wrap; once the data area is known to start below
    // total_sectors, the casts below lose nothing.
    const uint64_t root_dir_sector = g.reserved_sectors + static_cast<uint64_t>(g.fat_count) * g.fat_sectors;
    const uint64_t first_data_sector = root_dir_sector + g.root_dir_sectors;
    if (first_data_sector >= g.total_sectors)
        return std::nullopt;
    g.root_dir_sector = static_cast<uint32_t>(root_dir_sector);
    g.first_data_sector = static_cast<uint32_t>(first_data_sector);
    const uint64_t clusters = (g.total_sectors - first_data_sector) / g.sectors_per_cluster;
    if (clusters == 0 || clusters > fat32_cluster_limit)
        return std::nullopt;
    g.cluster_count = static_cast<uint32_t>(clusters);
    g.type = fat_type_for_cluster_count(clusters);
    // Keeps the entry of every valid cluster inside one FAT copy.
    if (fat_bytes_needed(g.type, clusters) > static_cast<uint64_t>(g.fat_sectors) * 512)
        return std::nullopt;

    if (g.type == FatType::Fat32) {
        if (g.root_entry_count != 0 || bpb.fat_size_16.get() != 0 || boot.ext.version.get() != 0)
            return std::nullopt;
        g.root_cluster = boot.ext.root_cluster.get();
        if (!g.valid_cluster(g.root_cluster))
            return std::nullopt;
        const uint32_t fs_info = boot.ext.fs_info_sector.get();
        // An out-of-range sector number counts as no FSInfo, and the volume is still accepted.
        g.fs_info_sector = fs_info >= 1 && fs_info < g.reserved_sectors ? fs_info : 0;
    } else if (g.root_entry_count == 0) {
        return std::nullopt;
    }
    return g;
}

}  // namespace pc::fat
