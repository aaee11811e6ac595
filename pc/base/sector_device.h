#pragma once
// The contract below every FAT volume: numbered 512-byte sectors, read and
// written whole. Memory buffers, image files and block devices implement it;
// the FAT engine knows nothing else of the medium.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/base/constant_bytes.h"

namespace pc::inline base {

inline constexpr uint32_t sector_size = 512;

// Whether `bytes` are whole sectors that, from sector `first` on, lie
// within a device of `count` sectors.
inline bool whole_sectors_within(uint64_t count, uint64_t first, size_t bytes) {
    return bytes % sector_size == 0 && first <= count && bytes / sector_size <= count - first;
}

// Sectors first to first + count - 1.
struct SectorRun {
    uint64_t first = 0;
    uint64_t count = 0;
    bool operator==(const SectorRun&) const = default;
};

enum class SectorStatus : uint8_t {
    Ok,
    Error,         // media error: the sector could not be read or written
    WriteProtected,
    NotReady,      // no medium, or the medium went away
};

class SectorDevice {
public:
    virtual ~SectorDevice() = default;
    virtual uint64_t sector_count() const = 0;
    virtual bool read_only() const = 0;
    // Read or write `data.size() / sector_size` sectors starting at `first`;
    // a read_only() device answers every write WriteProtected.
    virtual SectorStatus read(uint64_t first, std::span<uint8_t> data) = 0;
    virtual SectorStatus write(uint64_t first, std::span<const uint8_t> data) = 0;
    // The same for bytes of a constant: a device that keeps a copy of them
    // may keep the one it has.
    virtual SectorStatus write_constant(uint64_t first, ConstantBytes data) { return write(first, data.bytes()); }
    // Hand writes that a device holds back to the medium, and report how
    // they went; nothing to do for a device that writes at once.
    virtual SectorStatus flush() { return SectorStatus::Ok; }
    // The writes that were answered Ok, held back, and then lost on their
    // way to the medium (their failure was the answer of a later request),
    // since the device was opened; none for a device that writes at once.
    virtual std::vector<SectorRun> lost_writes() const { return {}; }
    // Make written sectors durable (fsync for files and devices); flushes first.
    virtual SectorStatus sync() = 0;
};

}  // namespace pc::base
