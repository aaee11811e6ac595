/*
 * Names what a medium holds by testing its first bytes for known signatures. medium_contents runs
 * the tests in a fixed order and the first match decides the phrase, while the helpers compare or
 * decode bytes at given offsets. has checks its own bounds; le16 and le32 leave that to their
 * callers.
 */
#include "pc/host/medium_contents.h"

#include <algorithm>
#include <string_view>

namespace pc::host {

namespace {

bool has(std::span<const uint8_t> bytes, size_t at, std::string_view signature) {
    return at + signature.size() <= bytes.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char wanted, uint8_t byte) { return static_cast<uint8_t>(wanted) == byte; });
}

uint32_t le32(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

uint16_t le16(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The superblock at byte 1024: its magic, and the features that tell the
// three generations apart.
std::string ext_generation(std::span<const uint8_t> bytes) {
    constexpr size_t superblock = 1024;
    constexpr uint32_t compat_journal = 0x0004;
    constexpr uint32_t incompat_extents = 0x0040, incompat_64bit = 0x0080, incompat_flex_bg = 0x0200;
    const uint32_t compat = le32(bytes, superblock + 0x5C);
    const uint32_t incompat = le32(bytes, superblock + 0x60);
    // Tested before the journal flag, because an ext4 file system normally has a journal too and
    // would pass for ext3.
    if (incompat & (incompat_extents | incompat_64bit | incompat_flex_bg))
        return "an ext4 file system";
    return compat & compat_journal ? "an ext3 file system" : "an ext2 file system";
}

// The 2048 bytes asked for here also cover the feature words that ext_generation reads, up to byte
// 1123.
bool is_ext(std::span<const uint8_t> bytes) { return bytes.size() >= 2048 && le16(bytes, 1024 + 0x38) == 0xEF53; }

bool has_boot_signature(std::span<const uint8_t> bytes) {
    return bytes.size() >= 512 && bytes[510] == 0x55 && bytes[511] == 0xAA;
}

// A boot sector that names its FAT type, yet describes no volume that the
// engine takes (one of 4096-byte sectors, say).
bool is_fat_boot_sector(std::span<const uint8_t> bytes) {
    // FAT12 and FAT16 keep the name at byte 54, FAT32 at byte 82; "FAT1" matches both of the first
    // two.
    return has_boot_signature(bytes) && (has(bytes, 54, "FAT1") || has(bytes, 54, "FAT ") || has(bytes, 82, "FAT32"));
}

}  // namespace

std::string medium_contents(std::span<const uint8_t> start) {
    // Must come first: all_of is true for an empty range and would report zeros.
    if (start.empty())
        return "nothing at all";
    if (std::all_of(start.begin(), start.end(), [](uint8_t byte) { return byte == 0; }))
        return "only zeros, as on a card never formatted";
    // exFAT, NTFS and the protective MBR of a GPT disk normally end sector 0 in 55h AAh too, so
    // these tests precede those that rely on it.
    if (has(start, 3, "EXFAT   "))
        return "an exFAT file system";
    if (has(start, 3, "NTFS    "))
        return "an NTFS file system";
    if (has(start, 512, "EFI PART"))
        return "a GPT partition table, whose partitions are not read";
    if (is_ext(start))
        return ext_generation(start);
    if (is_fat_boot_sector(start)) {
        // Little-endian: the bytes 00h 10h give 1000h, which is 4096.
        const uint16_t sector_bytes = le16(start, 11);
        if (sector_bytes == 512)
            return "a damaged FAT boot sector";
        return "a FAT file system of " + std::to_string(sector_bytes) + "-byte sectors (only 512-byte ones are used)";
    }
    if (has_boot_signature(start))
        return "a partition table with no FAT volume in it";
    return "data of no known file system";
}

}  // namespace pc::host
