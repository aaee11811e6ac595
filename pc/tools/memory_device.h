#pragma once
// A sector device in memory: a card image as a vector of bytes. It counts
// the requests it serves, so tests can see what an operation cost.

#include <cstdint>
#include <vector>

#include "pc/base/sector_device.h"

namespace pc::tools {

class MemoryDevice final : public SectorDevice {
public:
    explicit MemoryDevice(uint64_t sector_count, bool read_only = false);
    // An image; a last partial sector reads as zeros past its end.
    explicit MemoryDevice(std::vector<uint8_t> image, bool read_only = false);

    uint64_t sector_count() const override { return bytes_.size() / sector_size; }
    bool read_only() const override { return read_only_; }
    SectorStatus read(uint64_t first, std::span<uint8_t> data) override;
    SectorStatus write(uint64_t first, std::span<const uint8_t> data) override;
    SectorStatus sync() override;

    void set_read_only(bool read_only) { read_only_ = read_only; }
    std::vector<uint8_t>& bytes() { return bytes_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    // Requests served, so tests can see what an operation cost.
    uint64_t reads = 0;
    uint64_t writes = 0;

private:

    std::vector<uint8_t> bytes_;
    bool read_only_;
};

}  // namespace pc::tools
