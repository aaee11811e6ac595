/*
 * Recognises what is on a medium from fixed signatures in its first bytes and words the result for
 * a notice. `medium_contents` tries the signatures in a deliberate order, from the specific to the
 * vague, because several formats share the 55h AAh boot signature. For a FAT boot sector of
 * 512-byte sectors it asks `cluster_count_mismatch` whether the layout contradicts the declared
 * FAT type. Nothing here keeps state or reads the medium; the caller supplies the bytes, and a
 * short span makes a signature test fail.
 */
#include "pc/host/medium_contents.h"

#include <algorithm>
#include <bit>
#include <string_view>

#include "pc/fat/geometry.h"

namespace pc::host {

namespace {

// Too short a span gives false, so callers may test any of their offsets without checking the size
// first.
bool has(std::span<const uint8_t> bytes, size_t at, std::string_view signature) {
    return at + signature.size() <= bytes.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char wanted, uint8_t byte) { return static_cast<uint8_t>(wanted) == byte; });
}

// Lowest byte first: 78h 56h 34h 12h reads as 12345678h. Neither this nor `le16` checks bounds;
// callers must first know that the span is long enough, as `is_ext` and `has_boot_signature`
// establish.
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
    // Tested before the journal, since an ext4 file system usually has a journal too and would
    // otherwise be called ext3.
    if (incompat & (incompat_extents | incompat_64bit | incompat_flex_bg))
        return "an ext4 file system";
    return compat & compat_journal ? "an ext3 file system" : "an ext2 file system";
}

bool is_ext(std::span<const uint8_t> bytes) { return bytes.size() >= 2048 && le16(bytes, 1024 + 0x38) == 0xEF53; }

bool has_boot_signature(std::span<const uint8_t> bytes) {
    return bytes.size() >= 512 && bytes[510] == 0x55 && bytes[511] == 0xAA;
}

// FAT boot sectors keep some counts twice: a 16-bit field of 0 means that the 32-bit field holds
// the value.
uint32_t sectors_field(std::span<const uint8_t> bytes, size_t at16, size_t at32) {
    const uint16_t short_field = le16(bytes, at16);
    return short_field != 0 ? short_field : le32(bytes, at32);
}

}  // namespace

bool is_fat_boot_sector(std::span<const uint8_t> bytes) {
    // "FAT1" covers both FAT12 and FAT16 at byte 54; FAT32 has its name at byte 82, behind its
    // longer layout.
    return has_boot_signature(bytes) && (has(bytes, 54, "FAT1") || has(bytes, 54, "FAT ") || has(bytes, 82, "FAT32"));
}

bool is_gpt_disk(std::span<const uint8_t> start) { return has(start, 512, "EFI PART"); }

// The boot signature alone proves little: exFAT, NTFS and FAT boot sectors carry it, and so does
// the protective MBR of a GPT disk, so each of them is ruled out.
bool is_partition_table(std::span<const uint8_t> start) {
    return has_boot_signature(start) && !has(start, 3, "EXFAT   ") && !has(start, 3, "NTFS    ") &&
           !is_gpt_disk(start) && !is_ext(start) && !is_fat_boot_sector(start);
}

std::string medium_contents(std::span<const uint8_t> start) {
    if (start.empty())
        return "nothing at all";
    // `all_of` is true for an empty span, so the empty case has to be answered before this.
    if (std::all_of(start.begin(), start.end(), [](uint8_t byte) { return byte == 0; }))
        return "only zeros, as on a card never formatted";
    if (has(start, 3, "EXFAT   "))
        return "an exFAT file system";
    if (has(start, 3, "NTFS    "))
        return "an NTFS file system";
    if (is_gpt_disk(start))
        return "a GPT partition table, whose partitions are not read";
    if (is_ext(start))
        return ext_generation(start);
    if (is_fat_boot_sector(start)) {
        const uint16_t sector_bytes = le16(start, 11);
        if (sector_bytes == 512) {
            // A mismatch can be explained with numbers; without one the sector gets the general
            // wording below.
            if (const std::optional<ClusterCountMismatch> mismatch = cluster_count_mismatch(start)) {
                const std::string type = "FAT" + std::to_string(mismatch->declared_bits);
                return "a " + type + " file system of " + with_thousands(mismatch->clusters) + " clusters, where " +
                       type + (mismatch->too_few() ? " needs at least " + with_thousands(mismatch->fewest())
                                                   : " holds at most " + with_thousands(mismatch->most()));
            }
            return "a damaged FAT boot sector";
        }
        return "a FAT file system of " + std::to_string(sector_bytes) + "-byte sectors (only 512-byte ones are used)";
    }
    if (is_partition_table(start))
        return "a partition table with no FAT volume in it";
    return "data of no known file system";
}

bool ClusterCountMismatch::too_few() const { return clusters < fewest(); }

// The two limits are exclusive: each is the first count that belongs to the next larger type. It
// is therefore the minimum of that type here, and one less is the maximum of the smaller type in
// `most`.
uint64_t ClusterCountMismatch::fewest() const {
    return declared_bits == 32 ? fat::fat16_cluster_limit : declared_bits == 16 ? fat::fat12_cluster_limit : 1;
}

uint64_t ClusterCountMismatch::most() const {
    return declared_bits == 12   ? fat::fat12_cluster_limit - 1
           : declared_bits == 16 ? fat::fat16_cluster_limit - 1
                                 : UINT32_MAX;
}

// The layout declares FAT32 by a 16-bit FAT size of 0; FAT12 and FAT16
// share a layout and are told apart by the name at byte 54.
std::optional<ClusterCountMismatch> cluster_count_mismatch(std::span<const uint8_t> boot) {
    // Also guarantees at least 512 bytes, which every field read below relies on.
    if (!is_fat_boot_sector(boot) || le16(boot, 11) != 512)
        return std::nullopt;
    ClusterCountMismatch found;
    found.sectors_per_cluster = boot[13];
    const uint64_t fat_size = sectors_field(boot, 22, 36);
    const uint64_t total = sectors_field(boot, 19, 32);
    // Root directory entries take 32 bytes each, rounded up to whole sectors: 512 entries make 32
    // sectors, and 0 entries make none.
    const uint64_t root_sectors = (uint64_t{le16(boot, 17)} * 32 + 511) / 512;
    const uint64_t used = uint64_t{le16(boot, 14)} + uint64_t{boot[16]} * fat_size + root_sectors;
    // `has_single_bit` is false for 0, so the division below cannot be by zero, and `total <=
    // used` would make the unsigned subtraction wrap.
    if (!std::has_single_bit(found.sectors_per_cluster) || fat_size == 0 || total <= used)
        return std::nullopt;
    found.declared_bits = le16(boot, 22) == 0 ? 32 : has(boot, 54, "FAT12") ? 12 : 16;
    // A FAT32 layout with 32 reserved sectors, two FATs of 400 sectors and 40,832 sectors in all
    // uses 832; at one sector per cluster that leaves 40,000 clusters, below the 65,525 that FAT32
    // needs, so it is reported.
    found.clusters = (total - used) / found.sectors_per_cluster;
    if (found.clusters >= found.fewest() && found.clusters <= found.most())
        return std::nullopt;
    return found;
}

std::string with_thousands(uint64_t number) {
    std::string digits = std::to_string(number);
    // Works from the right, so an insertion never shifts the places still to come: 1234567 becomes
    // 1234,567 and then 1,234,567.
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

}  // namespace pc::host
