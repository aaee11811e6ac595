/*
 * Copies sector writes into one buffer and passes them below when something forces them out. Both
 * kinds of write meet in gather(), which either extends the current run or sends it and starts
 * another. run_size_ is the shared state: zero means nothing is pending, whatever bytes the buffer
 * still holds. A success from a gathered write therefore means only that the data was copied; the
 * result from the device comes with a later request.
 */
#include "pc/host/gathering_device.h"

#include <cstring>

#include "pc/base/unexamined.h"

namespace pc::host {

GatheringDevice::GatheringDevice(std::unique_ptr<SectorDevice> below, size_t run_bytes)
    : below_(std::move(below)),
      sector_count_(below_->sector_count()),
      run_bytes_(run_bytes / sector_size * sector_size) {}

// Nobody is left to hear of a failure here: flush() comes first wherever it matters.
GatheringDevice::~GatheringDevice() { nobody_to_tell(send_run()); }

// With three sectors gathered from sector 100, only a write at 103 continues the run, and only if
// all of it still fits.
bool GatheringDevice::continues_run(uint64_t first, size_t bytes) const {
    return run_size_ != 0 && first == run_first_ + run_size_ / sector_size && run_size_ + bytes <= run_bytes_;
}

bool GatheringDevice::overlaps_run(uint64_t first, size_t bytes) const {
    const uint64_t run_end = run_first_ + run_size_ / sector_size;
    return run_size_ != 0 && first < run_end && run_first_ < first + bytes / sector_size;
}

SectorStatus GatheringDevice::send_run() {
    if (run_size_ == 0)
        return SectorStatus::Ok;
    const SectorStatus status = below_->write(run_first_, std::span(run_->data(), run_size_));
    if (status != SectorStatus::Ok)
        lost_.push_back({run_first_, run_size_ / sector_size});
    // Cleared after a failure too, so the same run is neither sent nor recorded as lost twice. The
    // buffer and constant_in_ stay as they are for the next run to reuse.
    run_size_ = 0;
    return status;
}

SectorStatus GatheringDevice::read(uint64_t first, std::span<uint8_t> data) {
    if (overlaps_run(first, data.size())) {
        if (const SectorStatus sent = send_run(); sent != SectorStatus::Ok)
            return sent;
    }
    return below_->read(first, data);
}

SectorStatus GatheringDevice::write(uint64_t first, std::span<const uint8_t> data) {
    return gather(first, data, false);
}

SectorStatus GatheringDevice::write_constant(uint64_t first, ConstantBytes data) {
    return gather(first, data.bytes(), true);
}

SectorStatus GatheringDevice::gather(uint64_t first, std::span<const uint8_t> data, bool constant) {
    const bool continuing = continues_run(first, data.size());
    if (!continuing && below_->read_only())
        return SectorStatus::WriteProtected;
    // Checked before anything is sent, so a request refused here leaves the pending run untouched.
    if (!whole_sectors_within(sector_count_, first, data.size()))
        return SectorStatus::Error;
    if (data.empty())
        return SectorStatus::Ok;
    if (!continuing) {
        if (const SectorStatus sent = send_run(); sent != SectorStatus::Ok)
            return sent;
        // Too big for the buffer: it goes straight below, after the older run, and leaves no run
        // pending.
        if (data.size() > run_bytes_)
            return below_->write(first, data);
        if (!run_) {
            run_.emplace(run_bytes_);
            constant_in_.assign(run_bytes_ / sector_size, nullptr);
        }
        run_first_ = first;
    }
    copy_into_run(data, constant);
    return SectorStatus::Ok;
}

void GatheringDevice::copy_into_run(std::span<const uint8_t> data, bool constant) {
    uint8_t* const room = run_->data() + run_size_;
    const auto held = constant_in_.begin() + static_cast<ptrdiff_t>(run_size_ / sector_size);
    const size_t sectors = data.size() / sector_size;
    run_size_ += data.size();
    if (!constant) {
        std::memcpy(room, data.data(), data.size());
        // Forgets the constants overwritten here; a stale pointer would make a later constant
        // write skip a copy it needs.
        std::fill_n(held, sectors, nullptr);
        return;
    }
    for (size_t i = 0; i < sectors; ++i) {
        const uint8_t* sector = data.data() + i * sector_size;
        // Compares addresses, not contents, which relies on a constant's bytes never changing.
        if (held[static_cast<ptrdiff_t>(i)] == sector)
            continue;
        std::memcpy(room + i * sector_size, sector, sector_size);
        held[static_cast<ptrdiff_t>(i)] = sector;
    }
}

SectorStatus GatheringDevice::flush() {
    if (const SectorStatus sent = send_run(); sent != SectorStatus::Ok)
        return sent;
    return below_->flush();
}

SectorStatus GatheringDevice::sync() {
    if (const SectorStatus sent = send_run(); sent != SectorStatus::Ok)
        return sent;
    return below_->sync();
}

}  // namespace pc::host
