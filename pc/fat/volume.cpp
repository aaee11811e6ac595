#include "pc/fat/volume.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "pc/fat/device_status.h"
#include "pc/fat/directory.h"
#include "pc/fat/on_disk.h"
#include "pc/fat/partition_table.h"

namespace pc::fat {

IoResult<std::optional<VolumeLocation>> locate_volume(SectorDevice& device) {
    std::array<uint8_t, 512> sector{};
    const uint64_t device_sectors = device.sector_count();
    // An empty device has no sector 0 to read; it counts as having no volume, not as a read error.
    if (device_sectors == 0)
        return std::optional<VolumeLocation>{};
    if (SectorStatus status = device.read(0, sector); status != SectorStatus::Ok)
        return unexpected(read_failure(status));
    // A FAT boot sector in sector 0 wins, and the sector is then not read as a partition table.
    if (std::optional<Geometry> geometry = parse_boot_sector(sector))
        return std::optional<VolumeLocation>{VolumeLocation{0, device_sectors, *geometry}};
    // A whole card: the first partition that starts with a FAT boot sector.
    for (const PartitionExtent& partition : listed_partitions(sector)) {
        // A partition that starts past the end is skipped, so a later one can still be found; a
        // failed read, in contrast, ends the search.
        if (partition.first >= device_sectors)
            continue;
        std::array<uint8_t, 512> boot{};
        if (SectorStatus status = device.read(partition.first, boot); status != SectorStatus::Ok)
            return unexpected(read_failure(status));
        // A partition may claim more than the device has: one at 2048 with 10000 sectors on a
        // device of 8000 has room for 5952.
        const uint64_t room = std::min<uint64_t>(partition.count, device_sectors - partition.first);
        if (std::optional<Geometry> geometry = parse_boot_sector(boot))
            return std::optional<VolumeLocation>{VolumeLocation{partition.first, room, *geometry}};
    }
    return std::optional<VolumeLocation>{};
}

namespace {

IoResult<Volume::FsInfoState> read_fs_info(VolumeIo& io, const Geometry& geometry) {
    Volume::FsInfoState state;
    if (geometry.fs_info_sector == 0)
        return state;
    std::array<uint8_t, 512> sector{};
    TRY(io.read(geometry.fs_info_sector, sector));
    FsInfo info;
    std::memcpy(&info, sector.data(), sizeof info);
    // Without both signatures present stays false, so the hints are ignored and write_fs_info
    // leaves the sector alone.
    if (info.lead_signature.get() == fs_info_lead_signature && info.struct_signature.get() == fs_info_struct_signature)
        state = {true, info.free_count.get(), info.next_free.get()};
    return state;
}

}  // namespace

IoResult<std::shared_ptr<Volume>> Volume::mount(std::shared_ptr<SectorDevice> device) {
    std::optional<VolumeLocation> located = TRY(locate_volume(*device));
    if (!located)
        return unexpected(damaged_medium());
    const VolumeLocation& found = *located;
    // A volume larger than its partition or its medium (a truncated image)
    // would spill into what follows it.
    if (found.geometry.total_sectors > found.room)
        return unexpected(damaged_medium());
    // Serves only to read FSInfo before the Volume exists; it shares the device, which is moved
    // away just below.
    VolumeIo io(device, found.start, found.geometry.total_sectors);
    FsInfoState fs_info = TRY(read_fs_info(io, found.geometry));
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<Volume>(new Volume(std::move(device), found.start, found.geometry, fs_info));
}

Volume::Volume(std::shared_ptr<SectorDevice> device, uint64_t start, const Geometry& geometry,
               const FsInfoState& fs_info)
    : geometry_(geometry),
      io_(std::move(device), start, geometry.total_sectors),
      fat_(io_, geometry_),
      fs_info_(fs_info),
      allocator_(fat_, geometry_, fs_info.present ? fs_info.next_free : 2) {
    // What the allocator made of the hint (an "unknown" one becomes 2) is
    // what FSInfo holds until the allocator moves on.
    if (fs_info_.present)
        fs_info_.next_free = allocator_.hint();
}

void Volume::entry_unwritten(uint32_t sector, uint32_t slot, const DirEntry& entry) {
    std::erase_if(unwritten_entries_,
                  [&](const UnwrittenEntry& kept) { return kept.sector == sector && kept.slot == slot; });
    unwritten_entries_.push_back({sector, slot, entry});
}

IoStatus Volume::write_unwritten_entries() {
    while (!unwritten_entries_.empty()) {
        const UnwrittenEntry& kept = unwritten_entries_.front();
        TRY(write_entry(*this, EntryPlace{kept.sector, kept.slot}, kept.entry));
        unwritten_entries_.erase(unwritten_entries_.begin());
    }
    return Done{};
}

// The count as the FAT has it, counted when the allocator does not know it;
// "unknown" when the count cannot be read.
uint32_t Volume::free_count_to_record() {
    if (std::optional<uint32_t> known = allocator_.free_count())
        return *known;
    IoResult<uint32_t> counted = allocator_.count_free();
    return counted ? *counted : fs_info_unknown;
}

// A session that wrote nothing leaves FSInfo as it found it; one that wrote
// leaves it right, whatever it held before.
IoStatus Volume::write_fs_info() {
    if (!fs_info_.present || !io_.changed())
        return Done{};
    const uint32_t free_count = free_count_to_record();
    const uint32_t next_free = allocator_.hint();
    if (free_count == fs_info_.free_count && next_free == fs_info_.next_free)
        return Done{};
    std::array<uint8_t, 512> sector{};
    TRY(io_.read(geometry_.fs_info_sector, sector));
    FsInfo info;
    std::memcpy(&info, sector.data(), sizeof info);
    info.free_count.set(free_count);
    info.next_free.set(next_free);
    std::memcpy(sector.data(), &info, sizeof info);
    TRY(io_.write(geometry_.fs_info_sector, sector));
    TRY(io_.flush());
    fs_info_.free_count = free_count;
    fs_info_.next_free = next_free;
    return Done{};
}

IoStatus Volume::flush_metadata() {
    TRY(fat_.flush());
    // Entries and FSInfo follow the FAT they describe; on a write-protected
    // medium nothing changed.
    if (io_.read_only())
        return Done{};
    TRY(write_unwritten_entries());
    if (IoStatus recorded = write_fs_info(); !recorded) {
        failed_write_ = recorded.error();
        return recorded;
    }
    failed_write_.reset();
    return Done{};
}

IoStatus Volume::flush() {
    // Has to come before the sync, which would otherwise miss the metadata written here.
    TRY(flush_metadata());
    return io_.sync();
}

}  // namespace pc::fat
