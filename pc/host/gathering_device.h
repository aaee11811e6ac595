#pragma once
// A sector device that gathers a run of contiguous sector writes and hands
// it to the device below as one write. The FAT engine writes a file's data
// one sector at a time, and each write to an image or a block device is a
// system call; a run of 512 KiB (2 MiB to a card written with direct I/O)
// costs one.
//
// Order is kept: a write that does not continue the run sends the run out
// first, so sectors reach the device below in the order they were written
// (the file's data, then the FAT, then its directory entry). The run also
// goes out before a read that overlaps it, at flush() and sync(), and at
// destruction. Everything happens on the caller's thread: a failure of the
// run is the answer of the request that sent it out; its sectors are then
// lost, as those of a failed write are, and lost_writes() tells which they
// were.
//
// The device below is asked whether it is write-protected when a run
// starts, not for each sector the run gathers; its size, fixed when an
// image or a block device is opened, is read once. A sector of a constant
// that comes again to the place in the run's room that already holds its
// copy is not copied again: a fill writes the same block at every place.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "pc/host/aligned_buffer.h"
#include "pc/host/host_file.h"
#include "pc/base/sector_device.h"

namespace pc::host {

class GatheringDevice final : public SectorDevice {
public:
    explicit GatheringDevice(std::unique_ptr<SectorDevice> below, size_t run_bytes = HostFile::default_run_bytes);
    ~GatheringDevice() override;
    GatheringDevice(const GatheringDevice&) = delete;
    GatheringDevice& operator=(const GatheringDevice&) = delete;

    uint64_t sector_count() const override { return sector_count_; }
    bool read_only() const override { return below_->read_only(); }
    SectorStatus read(uint64_t first, std::span<uint8_t> data) override;
    SectorStatus write(uint64_t first, std::span<const uint8_t> data) override;
    SectorStatus write_constant(uint64_t first, ConstantBytes data) override;
    SectorStatus flush() override;
    std::vector<SectorRun> lost_writes() const override { return lost_; }
    SectorStatus sync() override;

private:
    bool continues_run(uint64_t first, size_t bytes) const;
    bool overlaps_run(uint64_t first, size_t bytes) const;
    // A write of `data`, which are the bytes of a constant when `constant`
    // is set.
    SectorStatus gather(uint64_t first, std::span<const uint8_t> data, bool constant);
    void copy_into_run(std::span<const uint8_t> data, bool constant);
    // The gathered run goes below; none is gathered afterwards.
    SectorStatus send_run();

    std::unique_ptr<SectorDevice> below_;
    uint64_t sector_count_;
    size_t run_bytes_;
    // run_bytes_, made at the first write; aligned, so that a card written
    // with direct I/O takes the run from here.
    std::optional<AlignedBuffer> run_;
    // For each sector of the room: the constant sector whose copy it holds,
    // if any (the fill's CPU is 1.06x when every block is copied).
    std::vector<const uint8_t*> constant_in_;
    uint64_t run_first_ = 0;
    size_t run_size_ = 0;  // bytes gathered; 0: no run
    std::vector<SectorRun> lost_;
};

}  // namespace pc::host
