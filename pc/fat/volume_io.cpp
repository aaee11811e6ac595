/*
 * Turns sector numbers of the volume into device sectors by adding its start, after a bounds check
 * that refuses the whole transfer if part of it falls outside. Both kinds of write go through one
 * helper, which also sets the flags that sync and changed() rely on. Device statuses come back as
 * read or write failures.
 */
#include "pc/fat/volume_io.h"

#include <algorithm>

#include "pc/fat/device_status.h"

namespace pc::fat {

bool VolumeIo::inside(uint32_t sector, size_t bytes) const {
    const uint64_t sectors = bytes / sector_size;
    // The 64-bit `sectors` widens the sum, so a sector number near the 32-bit limit cannot wrap
    // past the test. With 100 sectors, 2 from sector 98 pass and 2 from 99 do not.
    return bytes % sector_size == 0 && sector + sectors <= sector_count_;
}

IoStatus VolumeIo::read(uint32_t sector, std::span<uint8_t> data) {
    if (!inside(sector, data.size()))
        return unexpected(IoError::device_error(DeviceError::SectorNotFound));
    const SectorStatus status = device_->read(start_ + sector, data);
    if (status != SectorStatus::Ok)
        return unexpected(read_failure(status));
    return Done{};
}

template <class Send>
IoStatus VolumeIo::write_with(uint32_t sector, size_t bytes, Send&& send) {
    if (!inside(sector, bytes))
        return unexpected(IoError::device_error(DeviceError::SectorNotFound));
    // A write-protected device refuses the write itself.
    written_since_sync_ = true;
    // Both flags are set before the outcome is known, since a write that fails may still have
    // altered some sectors; a request out of bounds leaves them alone.
    changed_ = true;
    const SectorStatus status = send(start_ + sector);
    if (status != SectorStatus::Ok)
        return unexpected(write_failure(status));
    return Done{};
}

IoStatus VolumeIo::write(uint32_t sector, std::span<const uint8_t> data) {
    return write_with(sector, data.size(), [&](uint64_t first) { return device_->write(first, data); });
}

IoStatus VolumeIo::write(uint32_t sector, ConstantBytes data) {
    return write_with(sector, data.size(), [&](uint64_t first) { return device_->write_constant(first, data); });
}

IoStatus VolumeIo::require_writable() const {
    if (device_->read_only())
        return unexpected(IoError::device_error(DeviceError::WriteProtected));
    return Done{};
}

// Leaves written_since_sync_ set, so a later sync still does its work.
IoStatus VolumeIo::flush() {
    if (device_->read_only())
        return Done{};
    const SectorStatus status = device_->flush();
    if (status != SectorStatus::Ok)
        return unexpected(write_failure(status));
    return Done{};
}

IoStatus VolumeIo::sync() {
    if (device_->read_only() || !written_since_sync_)
        return Done{};
    const SectorStatus status = device_->sync();
    if (status != SectorStatus::Ok)
        return unexpected(write_failure(status));
    // Cleared only on success, so a failed sync is tried again by the next call.
    written_since_sync_ = false;
    return Done{};
}

std::vector<SectorRun> VolumeIo::lost_writes() const {
    std::vector<SectorRun> lost;
    for (const SectorRun& run : device_->lost_writes()) {
        // Clips the run to the volume and counts it from the volume's start: with start 100 and 50
        // sectors, a run of 20 from 90 becomes 10 from 0. A run wholly outside ends with from >=
        // to and is dropped.
        const uint64_t from = std::max(run.first, start_);
        const uint64_t to = std::min(run.first + run.count, start_ + sector_count_);
        if (from < to)
            lost.push_back({from - start_, to - from});
    }
    return lost;
}

}  // namespace pc::fat
