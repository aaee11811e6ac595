/*
 * Decodes the four primary entries of an MBR sector and answers from them where one partition
 * lies, where the listed ones lie, and whether two share sectors. Each query decodes the sector
 * afresh, so no state is kept between calls. The two lookups cut an extent at the next listed
 * start, while the overlap search compares extents exactly as the entries give them.
 */
#include "pc/fat/partition_table.h"

#include <array>
#include <cstring>

#include "pc/fat/on_disk.h"

namespace pc::fat {

namespace {

constexpr uint64_t primary_partitions = 4;

// The entries of the table as it stands, an empty one as nothing.
using Entries = std::array<std::optional<PartitionExtent>, primary_partitions>;

Entries table_entries(std::span<const uint8_t> sector) {
    Entries entries{};
    // A short sector gives the same empty table as a missing signature, and the test keeps the
    // copy below inside the span.
    if (sector.size() < sizeof(MasterBootRecord))
        return entries;
    MasterBootRecord mbr;
    std::memcpy(&mbr, sector.data(), sizeof mbr);
    if (mbr.signature.get() != boot_signature)
        return entries;
    for (size_t i = 0; i < primary_partitions; ++i) {
        const PartitionEntry& entry = mbr.partitions[i];
        if (entry.type != 0 && entry.first_lba.get() != 0 && entry.sector_count.get() != 0)
            entries[i] = PartitionExtent{entry.first_lba.get(), entry.sector_count.get()};
    }
    return entries;
}

// The end is summed in 64 bits: first FFFFFFF0h with count 20h would wrap to 10h in 32 bits and
// contain nothing.
bool starts_inside(const PartitionExtent& partition, uint64_t sector) {
    return sector >= partition.first && sector < uint64_t{partition.first} + partition.count;
}

// Entry `index`, cut where the next listed partition starts.
PartitionExtent bounded(const Entries& entries, size_t index) {
    PartitionExtent partition = *entries[index];
    for (const std::optional<PartitionExtent>& other : entries) {
        // The count already cut feeds the next test, so the nearest start wins in whatever order
        // the entries stand: 1000 sectors from 100, with others at 600 and 300, become 500 and
        // then 200. An equal start cuts nothing, so the count never drops to zero.
        if (other && other->first > partition.first && starts_inside(partition, other->first))
            partition.count = other->first - partition.first;
    }
    return partition;
}

}  // namespace

std::optional<PartitionExtent> primary_partition(std::span<const uint8_t> sector, uint64_t number) {
    if (number < 1 || number > primary_partitions)
        return std::nullopt;
    const Entries entries = table_entries(sector);
    const size_t index = static_cast<size_t>(number - 1);
    if (!entries[index])
        return std::nullopt;
    return bounded(entries, index);
}

std::vector<PartitionExtent> listed_partitions(std::span<const uint8_t> sector) {
    const Entries entries = table_entries(sector);
    std::vector<PartitionExtent> partitions;
    for (size_t i = 0; i < primary_partitions; ++i) {
        if (entries[i])
            partitions.push_back(bounded(entries, i));
    }
    return partitions;
}

std::optional<PartitionOverlap> overlapping_partitions(std::span<const uint8_t> sector) {
    const Entries entries = table_entries(sector);
    for (size_t i = 0; i < primary_partitions; ++i) {
        std::optional<PartitionOverlap> found;
        for (size_t j = 0; j < primary_partitions; ++j) {
            if (i == j || !entries[i] || !entries[j] || !starts_inside(*entries[i], entries[j]->first))
                continue;
            // Of two that start alike, the later entry runs into the earlier.
            if (entries[j]->first == entries[i]->first && j < i)
                continue;
            // Keeps the lowest start inside entry i; on a tie the entry met first stays.
            if (!found || entries[j]->first < found->next_first)
                found = PartitionOverlap{i + 1, *entries[i], j + 1, entries[j]->first};
        }
        if (found)
            return found;
    }
    return std::nullopt;
}

}  // namespace pc::fat
