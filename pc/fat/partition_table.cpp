#include "pc/fat/partition_table.h"

#include <cstring>

#include "pc/fat/on_disk.h"

namespace pc::fat {

bool is_fat_partition_type(uint8_t type) {
    switch (type) {
    case 0x01:
    case 0x04:
    case 0x06:
    case 0x0B:
    case 0x0C:
    case 0x0E:
        return true;
    default:
        return false;
    }
}

std::optional<PartitionExtent> first_fat_partition(std::span<const uint8_t> sector) {
    if (sector.size() < sizeof(MasterBootRecord))
        return std::nullopt;
    MasterBootRecord mbr;
    std::memcpy(&mbr, sector.data(), sizeof mbr);
    if (mbr.signature.get() != boot_signature)
        return std::nullopt;
    for (const PartitionEntry& entry : mbr.partitions) {
        if (is_fat_partition_type(entry.type) && entry.first_lba.get() != 0 && entry.sector_count.get() != 0)
            return PartitionExtent{entry.first_lba.get(), entry.sector_count.get()};
    }
    return std::nullopt;
}

}  // namespace pc::fat
