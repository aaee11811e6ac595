#pragma once
// The file allocation table, read and written through a write-back cache of
// its sectors. Changed sectors reach the medium (every FAT copy, in sector
// order) at flush, or when the cache needs room; the cache is bounded, so
// a FAT of any size costs the same memory.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

#include "pc/fat/geometry.h"
#include "pc/fat/volume_io.h"

namespace pc::fat {

class FatTable {
public:
    static constexpr size_t default_cache_sectors = 64;

    FatTable(VolumeIo& io, const Geometry& geometry, size_t cache_sectors = default_cache_sectors)
        : io_(io), geometry_(geometry), capacity_(cache_sectors) {}

    // The entry of `cluster` (0 to last_cluster()), masked to its width.
    IoResult<uint32_t> get(uint32_t cluster);
    IoStatus set(uint32_t cluster, uint32_t value);
    IoStatus flush();
    bool dirty() const;

private:
    struct Slot {
        std::array<uint8_t, 512> data{};
        bool dirty = false;
        uint64_t last_use = 0;
    };

    IoResult<Slot*> load(uint32_t index);
    IoStatus make_room();
    IoStatus write_back(uint32_t index, Slot& slot);
    IoResult<uint8_t> byte_at(uint32_t offset);
    IoStatus set_byte(uint32_t offset, uint8_t value);

    VolumeIo& io_;
    const Geometry& geometry_;
    size_t capacity_;
    uint64_t clock_ = 0;
    std::map<uint32_t, Slot> slots_;
};

}  // namespace pc::fat
