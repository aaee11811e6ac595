/*
 * Works out what a medium without a usable FAT volume holds and which sectors a new volume may
 * fill. The first sectors decide the route: a partition table leads to a search of its four
 * primary entries, a GPT disk gets no place at all, and anything else offers the whole medium.
 * Contents and cluster mismatch are judged from the bytes at the place found.
 */
#include "pc/host/unformatted_medium.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "pc/fat/on_disk.h"
#include "pc/fat/partition_table.h"

namespace pc::host {

namespace {

// The type IDs of FAT partitions, hidden ones included.
bool fat_type(uint8_t type) {
    constexpr std::array<uint8_t, 12> fat_types = {0x01, 0x04, 0x06, 0x0B, 0x0C, 0x0E,
                                                   0x11, 0x14, 0x16, 0x1B, 0x1C, 0x1E};
    return std::find(fat_types.begin(), fat_types.end(), type) != fat_types.end();
}

// Reads at most contents_sectors sectors. The result is empty both for a count of 0 and for a
// failed read, so callers need no separate error path.
std::vector<uint8_t> first_sectors(SectorDevice& device, uint64_t first, uint64_t count) {
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(contents_sectors, count)) * sector_size);
    if (!bytes.empty() && device.read(first, bytes) != SectorStatus::Ok)
        bytes.clear();
    return bytes;
}

UnformattedMedium of_place(std::span<const uint8_t> bytes, const FormatPlace& place) {
    return {medium_contents(bytes), place, cluster_count_mismatch(bytes), false};
}

// A listed partition of a FAT type, or one that starts with a FAT boot
// sector that the engine does not take; the first such, as the engine
// takes the first FAT volume.
std::optional<UnformattedMedium> fat_partition(SectorDevice& device, std::span<const uint8_t> table) {
    fat::MasterBootRecord mbr;
    std::memcpy(&mbr, table.data(), sizeof mbr);
    for (int number = 1; number <= 4; ++number) {
        const std::optional<fat::PartitionExtent> extent = fat::primary_partition(table, number);
        // An entry that starts past the end of the device is skipped, which also keeps the
        // unsigned subtraction below from wrapping.
        if (!extent || extent->first >= device.sector_count())
            continue;
        // The table may promise more than the medium has: an entry at sector 2048 with 10000
        // sectors on a device of 8000 gets 5952.
        const uint64_t room = std::min<uint64_t>(extent->count, device.sector_count() - extent->first);
        const std::vector<uint8_t> bytes = first_sectors(device, extent->first, room);
        UnformattedMedium found = of_place(bytes, {number, extent->first, room});
        if (fat_type(mbr.partitions[static_cast<size_t>(number - 1)].type) || is_fat_boot_sector(bytes))
            return found;
    }
    return std::nullopt;
}

}  // namespace

UnformattedMedium unformatted_medium(SectorDevice& device, std::span<const uint8_t> start) {
    if (is_partition_table(start)) {
        if (std::optional<UnformattedMedium> partition = fat_partition(device, start.first(sector_size)))
            return *partition;
        return {medium_contents(start), std::nullopt, std::nullopt, false};
    }
    if (is_gpt_disk(start))
        return {medium_contents(start), std::nullopt, std::nullopt, true};
    return of_place(start, {0, 0, device.sector_count()});
}

}  // namespace pc::host
