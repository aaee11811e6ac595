#pragma once
// The file allocation table, read and written through a write-back cache of
// its sectors. A missing sector is read together with the sectors after it
// that are not cached yet, up to a run of read_run_sectors, in one read.
// Changed sectors reach the medium at flush, or when the cache needs room:
// each run of contiguous changed sectors goes out as one write to every FAT
// copy in turn, and is handed to the medium at once (VolumeIo::flush), so
// that a failed FAT write is the answer of the request that made it. A
// sector whose write failed stays changed in the cache until a later flush
// writes it to every copy: failed_write() tells the volume that the FAT on
// the medium is not the one the cache holds. The cache is bounded, so a FAT of any size costs the same
// memory. Its default size holds a whole FAT16 table (at most 256
// sectors): filling or emptying such a card reads each FAT sector once and
// writes it once, at the close.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "pc/fat/geometry.h"
#include "pc/fat/volume_io.h"

namespace pc::fat {

class FatTable {
public:
    static constexpr size_t default_cache_sectors = 256;
    static constexpr uint32_t read_run_sectors = 64;
    static constexpr uint32_t write_run_sectors = 256;

    FatTable(VolumeIo& io, const Geometry& geometry, size_t cache_sectors = default_cache_sectors)
        : io_(io), geometry_(geometry), capacity_(cache_sectors) {}

    // The entry of `cluster` (0 to last_cluster()), masked to its width.
    // Most lookups are of a FAT16 or FAT32 entry in the sector used last,
    // which are answered here.
    IoResult<uint32_t> get(uint32_t cluster) {
        const uint32_t offset = geometry_.entry_offset(cluster);
        if (Slot* slot = recent_slot(offset))
            return read_entry(slot->data.data() + offset % 512);
        return load_and_get(cluster);
    }
    IoStatus set(uint32_t cluster, uint32_t value) {
        const uint32_t offset = geometry_.entry_offset(cluster);
        if (Slot* slot = recent_slot(offset)) {
            write_entry(*slot, offset % 512, value);
            return Done{};
        }
        return load_and_set(cluster, value);
    }
    // The free (zero) entries of clusters 2 to last_cluster(): cached sectors
    // as they stand, the others read in runs past the cache, which keeps
    // what it holds (a whole FAT32 counted entry by entry through the cache
    // took HARDPREP 1.27x mcopy -o on a 2 GiB card).
    IoResult<uint32_t> count_free();
    IoStatus flush();
    bool dirty() const;
    // The failure of the last FAT write, until a flush writes every changed sector.
    const std::optional<IoError>& failed_write() const { return failed_write_; }

private:
    struct Slot {
        std::array<uint8_t, 512> data{};
        bool dirty = false;
        uint64_t last_use = 0;
    };
    using Slots = std::map<uint32_t, Slot>;

    // The sector used last, when it holds the whole entry at `offset`.
    Slot* recent_slot(uint32_t offset) {
        if (geometry_.type == FatType::Fat12 || !recent_ || recent_index_ != offset / 512)
            return nullptr;
        recent_->last_use = ++clock_;
        return recent_;
    }
    // A FAT16 or FAT32 entry at `bytes`.
    uint32_t read_entry(const uint8_t* bytes) const {
        uint32_t raw = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8;
        if (geometry_.type == FatType::Fat32)
            raw |= uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
        return raw & geometry_.entry_mask();
    }
    // FAT32's top four bits are not ours.
    void write_entry(Slot& slot, uint32_t at, uint32_t value) {
        uint8_t* bytes = slot.data.data() + at;
        const uint32_t width = geometry_.entry_bytes();
        uint32_t old = 0;
        for (uint32_t i = 0; i < width; ++i)
            old |= uint32_t{bytes[i]} << (8 * i);
        const uint32_t mask = geometry_.entry_mask();
        const uint32_t updated = (old & ~mask) | (value & mask);
        if (updated == old)
            return;
        for (uint32_t i = 0; i < width; ++i)
            bytes[i] = static_cast<uint8_t>(updated >> (8 * i));
        slot.dirty = true;
    }
    // The free entries of clusters `first` to `end` - 1 whose bytes lie in sector `index`.
    uint32_t free_in_sector(const uint8_t* sector, uint32_t index, uint32_t first, uint32_t end) const;
    IoResult<uint32_t> load_and_get(uint32_t cluster);
    IoStatus load_and_set(uint32_t cluster, uint32_t value);
    IoResult<Slot*> load(uint32_t index);
    // Sectors from `index` on that are not cached, as many as one read takes.
    uint32_t missing_run(uint32_t index) const;
    IoStatus read_run(uint32_t index, uint32_t count);
    IoStatus read_one(uint32_t index);
    IoStatus make_room(size_t count);
    IoStatus write_run(Slots::iterator first, uint32_t count);
    IoResult<Slot*> sector_for(uint32_t offset, Slot* held);

    VolumeIo& io_;
    const Geometry& geometry_;
    size_t capacity_;
    uint64_t clock_ = 0;
    Slots slots_;
    std::vector<uint8_t> run_;  // the sectors of one read or write
    // The sector used last: entries are mostly visited in order, so most
    // lookups find it here.
    Slot* recent_ = nullptr;
    uint32_t recent_index_ = 0;
    std::optional<IoError> failed_write_;
};

}  // namespace pc::fat
