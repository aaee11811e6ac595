/*
 * Keeps a whole card in one byte vector, with sector n at byte n * sector_size. Both transfers
 * check the range before they copy, so a refused request changes no data, but it is counted all
 * the same.
 */
#include "pc/tools/memory_device.h"

#include <algorithm>

namespace pc::tools {

MemoryDevice::MemoryDevice(uint64_t sector_count, bool read_only)
    : bytes_(sector_count * sector_size, 0), read_only_(read_only) {}

MemoryDevice::MemoryDevice(std::vector<uint8_t> image, bool read_only)
    : bytes_(std::move(image)), read_only_(read_only) {
    // Rounds up to whole sectors, so that sector_count() loses no tail: with 512-byte sectors, 513
    // bytes grow to 1024.
    bytes_.resize((bytes_.size() + sector_size - 1) / sector_size * sector_size, 0);
}

SectorStatus MemoryDevice::read(uint64_t first, std::span<uint8_t> data) {
    ++reads;
    if (!whole_sectors_within(sector_count(), first, data.size()))
        return SectorStatus::Error;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(first * sector_size), data.size(), data.begin());
    return SectorStatus::Ok;
}

SectorStatus MemoryDevice::write(uint64_t first, std::span<const uint8_t> data) {
    ++writes;
    if (read_only_)
        return SectorStatus::WriteProtected;
    if (!whole_sectors_within(sector_count(), first, data.size()))
        return SectorStatus::Error;
    std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(first * sector_size));
    return SectorStatus::Ok;
}

SectorStatus MemoryDevice::sync() { return SectorStatus::Ok; }

}  // namespace pc::tools
