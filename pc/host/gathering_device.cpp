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
    const bool continuing = continues_run(first, data.size());
    if (!continuing && below_->read_only())
        return SectorStatus::WriteProtected;
    if (!whole_sectors_within(sector_count_, first, data.size()))
        return SectorStatus::Error;
    if (data.empty())
        return SectorStatus::Ok;
    if (!continuing) {
        if (const SectorStatus sent = send_run(); sent != SectorStatus::Ok)
            return sent;
        if (data.size() > run_bytes_)
            return below_->write(first, data);
        if (!run_)
            run_.emplace(run_bytes_);
        run_first_ = first;
    }
    std::memcpy(run_->data() + run_size_, data.data(), data.size());
    run_size_ += data.size();
    return SectorStatus::Ok;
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
