/*
 * Reads the four primary entries of an MBR. listed_partitions asks primary_partition for each
 * number in turn, so both apply the same rules for what counts as a partition.
 */
#include "pc/fat/partition_table.h"

#include <cstring>

#include "pc/fat/on_disk.h"

namespace pc::fat {

namespace {

constexpr uint64_t primary_partitions = 4;

}  // namespace

std::optional<PartitionExtent> primary_partition(std::span<const uint8_t> sector, uint64_t number) {
    // The number is checked at its full 64 bits before it becomes an index, and the size before
    // the copy below reads a whole record.
    if (number < 1 || number > primary_partitions || sector.size() < sizeof(MasterBootRecord))
        return std::nullopt;
    MasterBootRecord mbr;
    std::memcpy(&mbr, sector.data(), sizeof mbr);
    if (mbr.signature.get() != boot_signature)
        return std::nullopt;
    const PartitionEntry& entry = mbr.partitions[static_cast<size_t>(number - 1)];
    if (entry.type == 0 || entry.first_lba.get() == 0 || entry.sector_count.get() == 0)
        return std::nullopt;
    // Taken as the table gives them: whether they fit the device is for the caller to check, as
    // locate_volume does.
    return PartitionExtent{entry.first_lba.get(), entry.sector_count.get()};
}

std::vector<PartitionExtent> listed_partitions(std::span<const uint8_t> sector) {
    std::vector<PartitionExtent> partitions;
    for (uint64_t number = 1; number <= primary_partitions; ++number) {
        if (const std::optional<PartitionExtent> partition = primary_partition(sector, number))
            partitions.push_back(*partition);
    }
    return partitions;
}

}  // namespace pc::fat
