/*
 * Lays out and writes an empty FAT12, FAT16 or FAT32 volume on a sector device, either alone or as
 * the one partition behind an MBR. format_volume takes the type from the size unless told, and
 * choose_layout tries cluster sizes through lay_out until the cluster count agrees with that type.
 * The Layout it finds drives the rest: write_volume zeroes the system area and then writes the
 * boot sector, FSInfo and the FAT heads over it, so that order has to stay.
 */
#include "pc/tools/format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "pc/fat/on_disk.h"

namespace pc::tools {

namespace {

constexpr uint64_t mib = 1024 * 1024;

// fat_sectors is the size of one FAT copy, and clusters counts data clusters only, whose numbers
// begin at 2.
struct Layout {
    fat::FatType type = fat::FatType::Fat12;
    uint32_t total_sectors = 0;
    uint32_t sectors_per_cluster = 0;
    uint32_t reserved_sectors = 0;
    uint32_t root_entries = 0;
    uint32_t fat_sectors = 0;
    uint32_t clusters = 0;
};

fat::FatType type_for_size(uint64_t bytes) {
    if (bytes < 16 * mib)
        return fat::FatType::Fat12;
    if (bytes < 512 * mib)
        return fat::FatType::Fat16;
    return fat::FatType::Fat32;
}

// Gives sectors, not bytes, and only a first guess: choose_layout moves away from it when the
// cluster count lands in another type's range. A 100 MiB FAT16 volume starts at 4 sectors, or
// about 51,000 clusters.
uint32_t cluster_size_for(fat::FatType type, uint64_t bytes) {
    if (type == fat::FatType::Fat32)
        return bytes <= 260 * mib ? 1 : bytes <= 8192 * mib ? 8 : bytes <= 16384 * mib ? 16 : 32;
    if (type == fat::FatType::Fat16)
        return bytes <= 16 * mib ? 2 : bytes <= 128 * mib ? 4 : bytes <= 256 * mib ? 8 : bytes <= 512 * mib ? 16 : 32;
    return 1;
}

// The FAT is sized for the clusters there would be without it: a little
// larger than needed, never too small.
std::optional<Layout> lay_out(fat::FatType type, uint32_t total_sectors, uint32_t sectors_per_cluster,
                              const FormatOptions& options) {
    Layout layout;
    layout.type = type;
    layout.total_sectors = total_sectors;
    layout.sectors_per_cluster = sectors_per_cluster;
    // FAT32 needs room here for FSInfo in sector 1 and for the boot and FSInfo copies in sectors 6
    // and 7. Its root directory is a cluster chain, so it gets no fixed root entries and the
    // option is ignored.
    layout.reserved_sectors = type == fat::FatType::Fat32 ? 32 : 1;
    layout.root_entries = type == fat::FatType::Fat32 ? 0 : options.root_entries;
    const uint32_t root_sectors = fat::root_dir_sectors(layout.root_entries);
    const uint64_t overhead = layout.reserved_sectors + root_sectors;
    // Tested before the subtraction below, which is unsigned and would wrap on a volume smaller
    // than its overhead.
    if (total_sectors <= overhead || options.fat_count == 0)
        return std::nullopt;
    const uint64_t rough_clusters = (total_sectors - overhead) / sectors_per_cluster;
    // Rounded up to whole sectors. An 8 MiB FAT12 volume at 4 sectors per cluster has 16384 - 33
    // sectors for about 4087 clusters, whose 12-bit entries fill 12 sectors; two copies bring the
    // used part to 57 and leave 4081 clusters.
    layout.fat_sectors = static_cast<uint32_t>((fat_bytes_needed(type, rough_clusters) + 511) / 512);
    const uint64_t used = overhead + static_cast<uint64_t>(options.fat_count) * layout.fat_sectors;
    if (total_sectors <= used)
        return std::nullopt;
    layout.clusters = static_cast<uint32_t>((total_sectors - used) / sectors_per_cluster);
    if (layout.clusters == 0)
        return std::nullopt;
    return layout;
}

// With the cluster size left open, it is doubled or halved until the
// cluster count suits the type.
std::optional<Layout> choose_layout(fat::FatType type, uint32_t total_sectors, const FormatOptions& options) {
    const bool fixed = options.sectors_per_cluster != 0;
    uint32_t spc = fixed ? options.sectors_per_cluster : cluster_size_for(type, total_sectors * uint64_t{512});
    // Only sizes of 1 to 128 sectors are tried, and the attempt limit ends a search that swings
    // between two sizes, one giving too many clusters and the other too few.
    for (int attempt = 0; attempt < 16 && spc >= 1 && spc <= 128; ++attempt) {
        std::optional<Layout> layout = lay_out(type, total_sectors, spc, options);
        if (!layout)
            return std::nullopt;
        const fat::FatType counted = fat::fat_type_for_cluster_count(layout->clusters);
        if (counted == type)
            return layout;
        if (fixed)
            return std::nullopt;
        // Relies on FatType ascending from Fat12 to Fat32: a higher counted type means too many
        // clusters, so they must grow. The 8 MiB FAT12 volume goes from 1 to 2 to 4 sectors, where
        // 4081 clusters at last fall below the limit of 4085.
        spc = counted > type ? spc * 2 : spc / 2;
    }
    return std::nullopt;
}

// Fills the part that all three types share. The FAT size of a FAT32 volume is not set here;
// boot_sector puts it in the FAT32 extension.
void fill_bpb(fat::BiosParameterBlock& bpb, const Layout& layout, uint32_t hidden_sectors,
              const FormatOptions& options) {
    bpb.jump = {0xEB, static_cast<uint8_t>(layout.type == fat::FatType::Fat32 ? 0x58 : 0x3C), 0x90};
    std::memcpy(bpb.oem_name.data(), "MSWIN4.1", 8);
    bpb.bytes_per_sector.set(512);
    bpb.sectors_per_cluster = static_cast<uint8_t>(layout.sectors_per_cluster);
    bpb.reserved_sectors.set(static_cast<uint16_t>(layout.reserved_sectors));
    bpb.fat_count = options.fat_count;
    bpb.root_entry_count.set(static_cast<uint16_t>(layout.root_entries));
    if (layout.total_sectors < 65536 && layout.type != fat::FatType::Fat32)
        bpb.total_sectors_16.set(static_cast<uint16_t>(layout.total_sectors));
    else
        bpb.total_sectors_32.set(layout.total_sectors);
    bpb.media = 0xF8;
    if (layout.type != fat::FatType::Fat32)
        bpb.fat_size_16.set(static_cast<uint16_t>(layout.fat_sectors));
    bpb.sectors_per_track.set(32);
    bpb.head_count.set(64);
    bpb.hidden_sectors.set(hidden_sectors);
}

void fill_ebr(fat::ExtendedBootRecord& ebr, fat::FatType type, const FormatOptions& options) {
    ebr.drive_number = 0x80;
    ebr.boot_signature = fat::extended_boot_signature;
    ebr.volume_id.set(options.volume_id);
    // Padded with spaces and without a terminator: "NO NAME" is followed by four spaces, and a
    // label longer than 11 bytes is cut.
    ebr.volume_label.fill(' ');
    std::memcpy(ebr.volume_label.data(), options.label.data(), std::min<size_t>(options.label.size(), 11));
    const char* name = type == fat::FatType::Fat12 ? "FAT12   " : type == fat::FatType::Fat16 ? "FAT16   " : "FAT32   ";
    std::memcpy(ebr.file_system_type.data(), name, 8);
}

template <class Struct>
std::array<uint8_t, 512> sector_of(const Struct& value) {
    static_assert(sizeof(Struct) == 512);
    std::array<uint8_t, 512> sector{};
    std::memcpy(sector.data(), &value, sizeof value);
    return sector;
}

std::array<uint8_t, 512> boot_sector(const Layout& layout, uint32_t hidden_sectors, const FormatOptions& options) {
    if (layout.type != fat::FatType::Fat32) {
        fat::Fat16BootSector boot;
        fill_bpb(boot.bpb, layout, hidden_sectors, options);
        fill_ebr(boot.ebr, layout.type, options);
        boot.signature.set(fat::boot_signature);
        return sector_of(boot);
    }
    fat::Fat32BootSector boot;
    fill_bpb(boot.bpb, layout, hidden_sectors, options);
    boot.ext.fat_size_32.set(layout.fat_sectors);
    // These numbers must agree with the rest: first_fat_sector marks cluster 2 as used, and
    // write_volume puts FSInfo in sector 1 and the backup in sector 6.
    boot.ext.root_cluster.set(2);
    boot.ext.fs_info_sector.set(1);
    boot.ext.backup_boot_sector.set(6);
    fill_ebr(boot.ebr, layout.type, options);
    boot.signature.set(fat::boot_signature);
    return sector_of(boot);
}

std::array<uint8_t, 512> fs_info_sector(const Layout& layout) {
    fat::FsInfo info;
    info.lead_signature.set(fat::fs_info_lead_signature);
    info.struct_signature.set(fat::fs_info_struct_signature);
    info.free_count.set(layout.clusters - 1);  // the root directory has one
    info.next_free.set(2);
    info.trail_signature.set(fat::fs_info_trail_signature);
    return sector_of(info);
}

std::array<uint8_t, 512> master_boot_record(const Layout& layout, uint32_t start) {
    fat::MasterBootRecord mbr;
    fat::PartitionEntry& entry = mbr.partitions[0];
    entry.chs_first = {0xFE, 0xFF, 0xFF};
    entry.chs_last = {0xFE, 0xFF, 0xFF};
    // FAT16 has two codes, split at 65536 sectors (32 MiB), the same limit at which fill_bpb goes
    // over to the 32-bit sector count.
    entry.type = layout.type == fat::FatType::Fat32   ? 0x0C
                 : layout.type == fat::FatType::Fat12 ? 0x01
                 : layout.total_sectors < 65536  ? 0x04
                                                 : 0x06;
    entry.first_lba.set(start);
    entry.sector_count.set(layout.total_sectors);
    mbr.signature.set(fat::boot_signature);
    return sector_of(mbr);
}

// The first sector of each FAT copy: the media byte and the end marks of
// clusters 0 and 1 (and, on FAT32, of the root directory's cluster 2).
std::array<uint8_t, 512> first_fat_sector(fat::FatType type) {
    std::array<uint8_t, 512> sector{};
    // Entries of 12, 16 and 32 bits make the lengths differ: two entries take 3 or 4 bytes, three
    // FAT32 entries take 12. The first byte repeats the media byte that fill_bpb sets.
    static constexpr std::array<uint8_t, 3> fat12 = {0xF8, 0xFF, 0xFF};
    static constexpr std::array<uint8_t, 4> fat16 = {0xF8, 0xFF, 0xFF, 0xFF};
    static constexpr std::array<uint8_t, 12> fat32 = {0xF8, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF,
                                                      0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F};
    if (type == fat::FatType::Fat12)
        std::copy(fat12.begin(), fat12.end(), sector.begin());
    else if (type == fat::FatType::Fat16)
        std::copy(fat16.begin(), fat16.end(), sector.begin());
    else
        std::copy(fat32.begin(), fat32.end(), sector.begin());
    return sector;
}

bool write_sector(SectorDevice& device, uint64_t sector, std::span<const uint8_t> data) {
    return device.write(sector, data) == SectorStatus::Ok;
}

bool write_volume(SectorDevice& device, uint32_t start, const Layout& layout, const FormatOptions& options) {
    // Everything up to the first data cluster starts zeroed, and so does the
    // FAT32 root directory's cluster.
    const uint32_t root_sectors = fat::root_dir_sectors(layout.root_entries);
    const uint32_t system_sectors = layout.reserved_sectors + options.fat_count * layout.fat_sectors + root_sectors +
                                    (layout.type == fat::FatType::Fat32 ? layout.sectors_per_cluster : 0);
    const std::vector<uint8_t> zeros(64 * 512, 0);
    // Goes in requests of at most 64 sectors: 150 sectors are written as 64, 64 and 22.
    for (uint32_t done = 0; done < system_sectors;) {
        const uint32_t count = std::min<uint32_t>(system_sectors - done, 64);
        if (!write_sector(device, start + done, std::span(zeros).first(count * 512)))
            return false;
        done += count;
    }
    const std::array<uint8_t, 512> boot = boot_sector(layout, start, options);
    if (!write_sector(device, start, boot))
        return false;
    if (layout.type == fat::FatType::Fat32) {
        const std::array<uint8_t, 512> info = fs_info_sector(layout);
        if (!write_sector(device, start + 1, info) || !write_sector(device, start + 6, boot) ||
            !write_sector(device, start + 7, info))
            return false;
    }
    const std::array<uint8_t, 512> fat = first_fat_sector(layout.type);
    // The copies lie back to back after the reserved sectors. The rest of each stays zero from the
    // pass above, which marks its clusters free.
    for (uint32_t copy = 0; copy < options.fat_count; ++copy) {
        if (!write_sector(device, start + layout.reserved_sectors + copy * layout.fat_sectors, fat))
            return false;
    }
    return true;
}

}  // namespace

bool format_volume(SectorDevice& device, const FormatOptions& options) {
    const uint64_t sectors = device.sector_count();
    const uint32_t start = options.partitioned ? options.partition_start : 0;
    if (start == 0 && options.partitioned)
        return false;
    // The first test keeps the subtraction in the second from wrapping; the second keeps the total
    // within 32 bits.
    if (sectors <= start || sectors - start > 0xFFFFFFFFu)
        return false;
    const auto total = static_cast<uint32_t>(sectors - start);
    const fat::FatType type = options.type.value_or(type_for_size(uint64_t{total} * 512));
    const std::optional<Layout> layout = choose_layout(type, total, options);
    if (!layout || !write_volume(device, start, *layout, options))
        return false;
    // Written last, so that a failed volume write leaves the old sector 0 in place.
    if (options.partitioned) {
        const std::array<uint8_t, 512> mbr = master_boot_record(*layout, start);
        return write_sector(device, 0, mbr);
    }
    return true;
}

// The size rounds down to whole sectors. The default of 0 bytes gives a device without sectors,
// which format_volume refuses.
std::unique_ptr<MemoryDevice> make_card(const FormatOptions& options) {
    auto card = std::make_unique<MemoryDevice>(options.bytes / sector_size);
    if (!format_volume(*card, options))
        return nullptr;
    return card;
}

}  // namespace pc::tools
