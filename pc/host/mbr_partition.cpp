/*
 * Reads where one primary partition lies from a master boot record, giving nothing when the record
 * or the entry cannot be used.
 */
#include "pc/host/mbr_partition.h"

#include <cstring>

#include "pc/fat/on_disk.h"

namespace pc::host {

std::optional<fat::PartitionExtent> mbr_partition(std::span<const uint8_t, sector_size> sector, int number) {
    if (number < 1 || number > 4)
        return std::nullopt;
    fat::MasterBootRecord mbr;
    std::memcpy(&mbr, sector.data(), sizeof mbr);
    if (mbr.signature.get() != fat::boot_signature)
        return std::nullopt;
    const fat::PartitionEntry& entry = mbr.partitions[static_cast<size_t>(number - 1)];
    const fat::PartitionExtent extent{entry.first_lba.get(), entry.sector_count.get()};
    // A start of 0 would make the partition begin at the MBR itself.
    if (entry.type == 0 || extent.count == 0 || extent.first == 0)
        return std::nullopt;
    return extent;
}

}  // namespace pc::host
