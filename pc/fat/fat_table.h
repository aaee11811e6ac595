#pragma once
// The file allocation table, read and written through a write-back cache of
// its sectors. Changed sectors reach the medium (every FAT copy, in sector
// order) at flush, or when the cache needs room; the cache is bounded, so
// a FAT of any size costs the same memory. Its default size holds a whole
// FAT16 table (at most 256 sectors): filling or emptying such a card reads
// each FAT sector once and writes it once, at the close.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

#include "pc/fat/geometry.h"
#include "pc/fat/volume_io.h"

namespace pc::fat {

class FatTable {
public:
    static constexpr size_t default_cache_sectors = 256;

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
    IoResult<Slot*> sector_for(uint32_t offset, Slot* held);

    VolumeIo& io_;
    const Geometry& geometry_;
    size_t capacity_;
    uint64_t clock_ = 0;
    std::map<uint32_t, Slot> slots_;
    // The sector used last: entries are mostly visited in order, so most
    // lookups find it here.
    Slot* recent_ = nullptr;
    uint32_t recent_index_ = 0;
};

}  // namespace pc::fat
