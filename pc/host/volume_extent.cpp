/*
 * Turns a drive's location and the partition table sector read for it into the byte range its
 * volume may occupy, or into a finding with the notice's text. The caller reads the sector at
 * partition_table_offset first and passes it to volume_extent. Overlaps are checked before
 * anything else, then a named partition is looked up, and last a bare offset is bounded by the
 * listed partitions.
 */
#include "pc/host/volume_extent.h"

#include <algorithm>
#include <vector>

#include "pc/fat/geometry.h"
#include "pc/fat/partition_table.h"
#include "pc/base/sector_device.h"

namespace pc::host {

namespace {

// The size test must come first, since taking the first sector_size bytes of a shorter span is
// undefined.
bool partition_table(std::span<const uint8_t> table) {
    return table.size() >= sector_size && !fat::parse_boot_sector(table.first(sector_size));
}

std::string damaged_table(const fat::PartitionOverlap& overlap) {
    // The last sector is inclusive, hence the -1: first 2048 and count 1000 end at 3047. The sum
    // is made in 64 bits so that it cannot wrap.
    const uint64_t last = uint64_t{overlap.extent.first} + overlap.extent.count - 1;
    const std::string next_start = std::to_string(overlap.next_first);
    return ": the partition table is damaged: partition " + std::to_string(overlap.number) + " (sectors " +
           std::to_string(overlap.extent.first) + " to " + std::to_string(last) + ") runs into partition " +
           std::to_string(overlap.next_number) + ", which starts at sector " + next_start +
           "; mend the table so that partition " + std::to_string(overlap.number) +
           " ends before sector " + next_start;
}

// The bytes from `offset` up to the end of the listed partition that holds
// it, or up to the start of the next one.
uint64_t room_from(uint64_t offset, const std::vector<fat::PartitionExtent>& partitions) {
    // The nearest limit wins. With partitions on sectors 100 to 199 and 300 to 399, an offset at
    // sector 150 gets 50 sectors, one at 250 also gets 50, up to the next start, and one at 400
    // keeps whole_image because no partition lies ahead.
    uint64_t room = whole_image;
    for (const fat::PartitionExtent& partition : partitions) {
        const uint64_t start = uint64_t{partition.first} * sector_size;
        const uint64_t end = start + uint64_t{partition.count} * sector_size;
        if (offset >= start && offset < end)
            room = std::min(room, end - offset);
        else if (start > offset)
            room = std::min(room, start - offset);
    }
    return room;
}

}  // namespace

uint64_t partition_table_offset(const MediumLocation& location) {
    return location.partition != 0 ? location.offset : 0;
}

VolumeExtent volume_extent(const MediumLocation& location, std::span<const uint8_t> table) {
    const bool listed = partition_table(table);
    // An overlap anywhere in the table refuses the location, even when it names a partition that
    // is not part of the overlap.
    if (listed) {
        if (const std::optional<fat::PartitionOverlap> overlap = fat::overlapping_partitions(table))
            return {VolumeExtent::Finding::OverlappingPartitions, 0, 0, damaged_table(*overlap)};
    }
    if (location.partition != 0) {
        const std::optional<fat::PartitionExtent> partition =
            listed ? fat::primary_partition(table, location.partition) : std::nullopt;
        if (!partition)
            return {VolumeExtent::Finding::NoSuchPartition, 0, 0,
                    " has no partition " + std::to_string(location.partition)};
        // The partition's first sector counts from the table, which was read at location.offset,
        // so that offset is added back.
        return {VolumeExtent::Finding::Bounded, location.offset + uint64_t{partition->first} * sector_size,
                uint64_t{partition->count} * sector_size, {}};
    }
    // A whole card's volume is looked for in its partitions, each bounded by the engine.
    if (!listed || location.offset == 0)
        return {VolumeExtent::Finding::Bounded, location.offset, whole_image, {}};
    return {VolumeExtent::Finding::Bounded, location.offset, room_from(location.offset, fat::listed_partitions(table)),
            {}};
}

}  // namespace pc::host
