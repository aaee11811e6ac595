#include "pc/host/mbr_partition.h"

#include <cstring>

namespace pc::host {

namespace {

struct [[gnu::packed]] PartitionEntry {
    uint8_t status;
    uint8_t first_chs[3];
    uint8_t type;
    uint8_t last_chs[3];
    uint8_t first_lba[4];  // little-endian
    uint8_t sector_count[4];
};
static_assert(sizeof(PartitionEntry) == 16);

uint32_t le32(const uint8_t (&bytes)[4]) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

constexpr size_t partition_table_offset = 0x1BE;
constexpr size_t signature_offset = 0x1FE;

}  // namespace

std::optional<uint32_t> mbr_partition_start(std::span<const uint8_t, sector_size> sector, int number) {
    if (number < 1 || number > 4)
        return std::nullopt;
    if (sector[signature_offset] != 0x55 || sector[signature_offset + 1] != 0xAA)
        return std::nullopt;
    PartitionEntry entry;
    std::memcpy(&entry, sector.data() + partition_table_offset + (number - 1) * sizeof entry, sizeof entry);
    const uint32_t first = le32(entry.first_lba);
    if (entry.type == 0 || le32(entry.sector_count) == 0 || first == 0)
        return std::nullopt;
    return first;
}

}  // namespace pc::host
