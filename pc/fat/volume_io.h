#pragma once
// Sector access confined to one volume: sector numbers count from its boot
// sector, and nothing is read or written outside its sectors.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "pc/base/constant_bytes.h"
#include "pc/base/io_error.h"
#include "pc/base/sector_device.h"

namespace pc::fat {

class VolumeIo {
public:
    VolumeIo(std::shared_ptr<SectorDevice> device, uint64_t start, uint32_t sector_count)
        : device_(std::move(device)), start_(start), sector_count_(sector_count) {}

    IoStatus read(uint32_t sector, std::span<uint8_t> data);
    IoStatus write(uint32_t sector, std::span<const uint8_t> data);
    IoStatus write(uint32_t sector, ConstantBytes data);
    // Before the first change to the medium: a write-protected one refuses it.
    IoStatus require_writable() const;
    bool read_only() const { return device_->read_only(); }
    // Whether anything was written (or tried) since the volume was mounted.
    bool changed() const { return changed_; }
    // What the device holds back goes out (see SectorDevice::flush).
    IoStatus flush();
    // Makes what was written since the last sync durable; nothing to do
    // when nothing was.
    IoStatus sync();
    // The sectors of the volume that the device lost after answering their
    // writes (see SectorDevice::lost_writes).
    std::vector<SectorRun> lost_writes() const;

private:
    bool inside(uint32_t sector, size_t bytes) const;
    // A write of `bytes` from `sector` on, which `send` hands to the device.
    template <class Send>
    IoStatus write_with(uint32_t sector, size_t bytes, Send&& send);

    std::shared_ptr<SectorDevice> device_;
    uint64_t start_;
    uint32_t sector_count_;
    bool written_since_sync_ = false;
    bool changed_ = false;
};

}  // namespace pc::fat
