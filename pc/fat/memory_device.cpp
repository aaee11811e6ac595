/*
 * Keeps a medium's sectors in one byte vector and copies whole sectors in and out of it. Reads and
 * writes share in_range as their only bounds check. The call counters also count refused requests,
 * while the sector counters grow only once a request has passed its checks.
 */
#include "pc/fat/memory_device.h"

#include <algorithm>

namespace pc::fat {

MemoryDevice::MemoryDevice(uint64_t sector_count, bool read_only)
    : bytes_(sector_count * sector_size, 0), read_only_(read_only) {}

MemoryDevice::MemoryDevice(std::vector<uint8_t> image, bool read_only)
    : bytes_(std::move(image)), read_only_(read_only) {
    // Pads a partial last sector with zeros; with 512-byte sectors, 1000 bytes become 1024.
    bytes_.resize((bytes_.size() + sector_size - 1) / sector_size * sector_size, 0);
}

bool MemoryDevice::in_range(uint64_t first, size_t bytes) const {
    // Subtracting, rather than adding first and the length, keeps a huge first from wrapping; the
    // test before it keeps the difference from going negative.
    return bytes % sector_size == 0 && first <= sector_count() && bytes / sector_size <= sector_count() - first;
}

SectorStatus MemoryDevice::read(uint64_t first, std::span<uint8_t> data) {
    ++reads;
    if (!in_range(first, data.size()))
        return SectorStatus::Error;
    sectors_read += data.size() / sector_size;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(first * sector_size), data.size(), data.begin());
    return SectorStatus::Ok;
}

SectorStatus MemoryDevice::write(uint64_t first, std::span<const uint8_t> data) {
    ++writes;
    // Comes before the range check, so a read-only device answers WriteProtected even for sectors
    // it does not have.
    if (read_only_)
        return SectorStatus::WriteProtected;
    if (!in_range(first, data.size()))
        return SectorStatus::Error;
    sectors_written += data.size() / sector_size;
    std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(first * sector_size));
    return SectorStatus::Ok;
}

SectorStatus MemoryDevice::sync() {
    ++syncs;
    return SectorStatus::Ok;
}

}  // namespace pc::fat
