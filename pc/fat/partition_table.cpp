#include "pc/fat/partition_table.h"

#include <cstring>

#include "pc/fat/on_disk.h"

namespace pc::fat {

std::vector<PartitionExtent> listed_partitions(std::span<const uint8_t> sector) {
    if (sector.size() < sizeof(MasterBootRecord))
        return {};
    MasterBootRecord mbr;
    std::memcpy(&mbr, sector.data(), sizeof mbr);
    if (mbr.signature.get() != boot_signature)
        return {};
    std::vector<PartitionExtent> partitions;
    for (const PartitionEntry& entry : mbr.partitions) {
        if (entry.type != 0 && entry.first_lba.get() != 0 && entry.sector_count.get() != 0)
            partitions.push_back({entry.first_lba.get(), entry.sector_count.get()});
    }
    return partitions;
}

}  // namespace pc::fat
