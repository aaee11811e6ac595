#pragma once
// The on-disk structures of a FAT volume and of an MBR, byte for byte.
// Multi-byte fields are little-endian byte arrays, so the structs have no
// padding and read the same on any host.

#include <array>
#include <cstdint>

namespace pc::fat {

struct Le16 {
    std::array<uint8_t, 2> bytes{};
    uint16_t get() const { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }
    void set(uint16_t value) {
        bytes[0] = static_cast<uint8_t>(value);
        bytes[1] = static_cast<uint8_t>(value >> 8);
    }
};

struct Le32 {
    std::array<uint8_t, 4> bytes{};
    uint32_t get() const {
        return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
               (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    }
    void set(uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
};

// The BIOS parameter block common to all FAT types.
struct BiosParameterBlock {
    std::array<uint8_t, 3> jump{};
    std::array<char, 8> oem_name{};
    Le16 bytes_per_sector;
    uint8_t sectors_per_cluster = 0;
    Le16 reserved_sectors;
    uint8_t fat_count = 0;
    Le16 root_entry_count;
    Le16 total_sectors_16;
    uint8_t media = 0;
    Le16 fat_size_16;
    Le16 sectors_per_track;
    Le16 head_count;
    Le32 hidden_sectors;
    Le32 total_sectors_32;
};
static_assert(sizeof(BiosParameterBlock) == 36);

// What follows the common block on FAT12 and FAT16, and closes it on FAT32.
struct ExtendedBootRecord {
    uint8_t drive_number = 0;
    uint8_t reserved = 0;
    uint8_t boot_signature = 0;  // 29h: the three fields below are present
    Le32 volume_id;
    std::array<char, 11> volume_label{};
    std::array<char, 8> file_system_type{};
};
static_assert(sizeof(ExtendedBootRecord) == 26);

struct Fat32Extension {
    Le32 fat_size_32;
    Le16 extended_flags;
    Le16 version;
    Le32 root_cluster;
    Le16 fs_info_sector;
    Le16 backup_boot_sector;
    std::array<uint8_t, 12> reserved{};
};
static_assert(sizeof(Fat32Extension) == 28);

// Sector 0 of a FAT12 or FAT16 volume.
struct Fat16BootSector {
    BiosParameterBlock bpb;
    ExtendedBootRecord ebr;
    std::array<uint8_t, 448> boot_code{};
    Le16 signature;  // AA55h
};
static_assert(sizeof(Fat16BootSector) == 512);

// Sector 0 of a FAT32 volume.
struct Fat32BootSector {
    BiosParameterBlock bpb;
    Fat32Extension ext;
    ExtendedBootRecord ebr;
    std::array<uint8_t, 420> boot_code{};
    Le16 signature;
};
static_assert(sizeof(Fat32BootSector) == 512);

inline constexpr uint16_t boot_signature = 0xAA55;
inline constexpr uint8_t extended_boot_signature = 0x29;

// FAT32's record of free clusters, usually in sector 1.
struct FsInfo {
    Le32 lead_signature;
    std::array<uint8_t, 480> reserved1{};
    Le32 struct_signature;
    Le32 free_count;  // FFFFFFFFh when unknown
    Le32 next_free;   // where to start looking, FFFFFFFFh when unknown
    std::array<uint8_t, 12> reserved2{};
    Le32 trail_signature;
};
static_assert(sizeof(FsInfo) == 512);

inline constexpr uint32_t fs_info_lead_signature = 0x41615252;
inline constexpr uint32_t fs_info_struct_signature = 0x61417272;
inline constexpr uint32_t fs_info_trail_signature = 0xAA550000;
inline constexpr uint32_t fs_info_unknown = 0xFFFFFFFF;

struct DirEntry {
    std::array<char, 11> name{};  // "DATA    FIL"
    uint8_t attributes = 0;
    uint8_t nt_reserved = 0;  // lower-case flags of other systems, kept as found
    uint8_t create_time_tenths = 0;
    Le16 create_time;
    Le16 create_date;
    Le16 access_date;
    Le16 first_cluster_high;
    Le16 write_time;
    Le16 write_date;
    Le16 first_cluster_low;
    Le32 file_size;

    uint32_t first_cluster() const {
        return (static_cast<uint32_t>(first_cluster_high.get()) << 16) | first_cluster_low.get();
    }
    void set_first_cluster(uint32_t cluster) {
        first_cluster_high.set(static_cast<uint16_t>(cluster >> 16));
        first_cluster_low.set(static_cast<uint16_t>(cluster));
    }
};
static_assert(sizeof(DirEntry) == 32);

inline constexpr uint32_t dir_entries_per_sector = 512 / sizeof(DirEntry);
// First name bytes with a meaning of their own.
inline constexpr uint8_t dir_end_marker = 0x00;
inline constexpr uint8_t dir_deleted_marker = 0xE5;
inline constexpr uint8_t dir_e5_escape = 0x05;  // a name that really starts with E5h
// A long-name piece: read-only, hidden, system and volume label at once.
inline constexpr uint8_t long_name_attributes = 0x0F;

struct PartitionEntry {
    uint8_t status = 0;
    std::array<uint8_t, 3> chs_first{};
    uint8_t type = 0;
    std::array<uint8_t, 3> chs_last{};
    Le32 first_lba;
    Le32 sector_count;
};
static_assert(sizeof(PartitionEntry) == 16);

struct MasterBootRecord {
    std::array<uint8_t, 446> boot_code{};
    std::array<PartitionEntry, 4> partitions{};
    Le16 signature;
};
static_assert(sizeof(MasterBootRecord) == 512);

}  // namespace pc::fat
