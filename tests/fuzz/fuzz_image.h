#pragma once
// Card images from fuzz input, for the targets that feed the FAT engine:
// the input is the start of the image, which is long enough for the volume
// its boot sector describes (within a bound), zeros after the input.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/base/sector_device.h"

namespace fuzz {

std::vector<uint8_t> image_from(std::span<const uint8_t> input, size_t largest);

// Whether every directory of the volume holds nothing after its end
// marker. Where something does, a new entry in the marker's slot brings
// it to light, as it would under DOS: a "clean" volume that is not clean.
bool directories_end_cleanly(pc::SectorDevice& device);

// Sector 0 holds the MBR or the boot sector, which nothing of ours writes;
// a write there stops the fuzzer.
class GuardedDevice final : public pc::SectorDevice {
public:
    explicit GuardedDevice(pc::SectorDevice& inner) : inner_(inner) {}
    uint64_t sector_count() const override { return inner_.sector_count(); }
    bool read_only() const override { return inner_.read_only(); }
    pc::SectorStatus read(uint64_t first, std::span<uint8_t> data) override { return inner_.read(first, data); }
    pc::SectorStatus write(uint64_t first, std::span<const uint8_t> data) override;
    pc::SectorStatus sync() override { return inner_.sync(); }

private:
    pc::SectorDevice& inner_;
};

}  // namespace fuzz
