/*
 * Reads a card image into memory, finds directory entries by their raw name, and reads or changes
 * their first cluster and the FAT. Positions come from the geometry parsed out of the boot sector
 * when the image is loaded, offset by `volume`. Changes stay in `bytes` until the caller writes
 * them to a file.
 */
#include "tests/e2e/fat_image.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "tests/support/host_file.h"

namespace e2e {

FatImage FatImage::of(const std::string& path, size_t volume) {
    FatImage image{support::read_bytes(path), volume, {}};
    // The image must hold a boot sector that parses at `volume`, as the result is used without a
    // check.
    image.g = *pc::fat::parse_boot_sector(std::span(image.bytes).subspan(volume, 512));
    return image;
}

size_t FatImage::slot_of(const char* fcb_name) const {
    const size_t first = volume + size_t{g.root_dir_sector} * 512;
    const size_t end = std::min(bytes.size(), volume + size_t{g.total_sectors} * 512);
    // Every 32-byte step up to the volume's end is compared, file contents included, so test data
    // must not hold the name at such a step.
    for (size_t at = first; at + 32 <= end; at += 32)
        if (std::memcmp(bytes.data() + at, fcb_name, 11) == 0)
            return at;
    return 0;
}

uint32_t FatImage::first_cluster(const char* fcb_name) const {
    // The name has to exist: the 0 that slot_of gives for a missing one is not checked here or in
    // set_first_cluster. The low half of the number is at byte 26 of the entry, the high half at
    // 20.
    const size_t at = slot_of(fcb_name);
    return uint32_t{bytes[at + 26]} | (uint32_t{bytes[at + 27]} << 8) | (uint32_t{bytes[at + 20]} << 16) |
           (uint32_t{bytes[at + 21]} << 24);
}

void FatImage::set_first_cluster(const char* fcb_name, uint32_t cluster) {
    const size_t at = slot_of(fcb_name);
    set_u16(at + 26, static_cast<uint16_t>(cluster));
    set_u16(at + 20, static_cast<uint16_t>(cluster >> 16));
}

uint32_t FatImage::fat(uint32_t cluster) const {
    const uint8_t* table = bytes.data() + volume + size_t{g.fat_sector(0, 0)} * 512;
    const uint32_t at = g.entry_offset(cluster);
    switch (g.type) {
    case pc::fat::FatType::Fat12: {
        // Two 12-bit entries share three bytes: AB CD EF holds DAB for the even cluster and EFC
        // for the odd one.
        const uint32_t pair = table[at] | (table[at + 1] << 8);
        return (cluster & 1) ? pair >> 4 : pair & 0x0FFF;
    }
    case pc::fat::FatType::Fat16:
        return table[at] | (table[at + 1] << 8);
    case pc::fat::FatType::Fat32:
        return (uint32_t{table[at]} | (uint32_t{table[at + 1]} << 8) | (uint32_t{table[at + 2]} << 16) |
                (uint32_t{table[at + 3]} << 24)) &
               0x0FFFFFFF;
    }
    return 0;
}

void FatImage::set_fat(uint32_t cluster, uint32_t value) {
    for (uint32_t copy = 0; copy < g.fat_count; ++copy) {
        uint8_t* table = bytes.data() + volume + size_t{g.fat_sector(copy, 0)} * 512;
        const uint32_t at = g.entry_offset(cluster);
        switch (g.type) {
        case pc::fat::FatType::Fat12:
            // The shared byte keeps its neighbour's half. Writing ABC for an odd cluster puts C in
            // the high half of the first byte and AB in the second.
            if (cluster & 1) {
                table[at] = static_cast<uint8_t>((table[at] & 0x0F) | ((value & 0x0F) << 4));
                table[at + 1] = static_cast<uint8_t>(value >> 4);
            } else {
                table[at] = static_cast<uint8_t>(value);
                table[at + 1] = static_cast<uint8_t>((table[at + 1] & 0xF0) | ((value >> 8) & 0x0F));
            }
            break;
        case pc::fat::FatType::Fat16:
            table[at] = static_cast<uint8_t>(value);
            table[at + 1] = static_cast<uint8_t>(value >> 8);
            break;
        case pc::fat::FatType::Fat32:
            for (int i = 0; i < 3; ++i)
                table[at + i] = static_cast<uint8_t>(value >> (8 * i));
            // The top four bits of a FAT32 entry are reserved and stay as they are.
            table[at + 3] = static_cast<uint8_t>((table[at + 3] & 0xF0) | ((value >> 24) & 0x0F));
            break;
        }
    }
}

std::vector<uint32_t> FatImage::chain(uint32_t first) const {
    std::vector<uint32_t> clusters;
    // The limit on the size ends the walk when a damaged chain loops.
    for (uint32_t cluster = first; g.valid_cluster(cluster) && clusters.size() < g.cluster_count;
         cluster = fat(cluster))
        clusters.push_back(cluster);
    return clusters;
}

void FatImage::set_u16(size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void FatImage::set_u32(size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace e2e
