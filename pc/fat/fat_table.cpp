#include "pc/fat/fat_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pc::fat {

IoResult<FatTable::Slot*> FatTable::load(uint32_t index) {
    if (recent_ && recent_index_ == index) {
        recent_->last_use = ++clock_;
        return recent_;
    }
    auto found = slots_.find(index);
    if (found == slots_.end()) {
        const uint32_t count = missing_run(index);
        TRY(make_room(count));
        TRY(read_run(index, count));
        found = slots_.find(index);
    }
    found->second.last_use = ++clock_;
    recent_ = &found->second;
    recent_index_ = index;
    return recent_;
}

uint32_t FatTable::missing_run(uint32_t index) const {
    const auto next_cached = slots_.lower_bound(index);
    uint32_t end = std::min(geometry_.fat_sectors, index + read_run_sectors);
    if (next_cached != slots_.end())
        end = std::min(end, next_cached->first);
    const uint32_t count = end > index ? end - index : 1;
    return std::min<uint32_t>(count, static_cast<uint32_t>(std::max<size_t>(capacity_, 1)));
}

// A run that cannot be read is read again sector by sector: only the
// sector asked for, from a twin copy when its own cannot be read.
IoStatus FatTable::read_run(uint32_t index, uint32_t count) {
    if (count > 1) {
        run_.resize(size_t{count} * 512);
        if (io_.read(geometry_.fat_sector(0, index), run_)) {
            auto hint = slots_.end();
            for (uint32_t i = 0; i < count; ++i) {
                Slot slot;
                std::memcpy(slot.data.data(), run_.data() + size_t{i} * 512, 512);
                hint = slots_.emplace_hint(hint, index + i, slot);
                ++hint;
            }
            return Done{};
        }
    }
    return read_one(index);
}

IoStatus FatTable::read_one(uint32_t index) {
    Slot slot;
    // A copy that cannot be read may have an intact twin.
    IoStatus read = io_.read(geometry_.fat_sector(0, index), slot.data);
    for (uint32_t copy = 1; !read && read.error().device != DeviceError::NotReady && copy < geometry_.fat_count;
         ++copy)
        read = io_.read(geometry_.fat_sector(copy, index), slot.data);
    if (!read)
        return read;
    slots_.emplace(index, slot);
    return Done{};
}

// Room for `count` more sectors: the least recently used quarter of the
// cache goes (at least what is needed), after the changed sectors have
// gone out.
IoStatus FatTable::make_room(size_t count) {
    if (slots_.size() + count <= capacity_)
        return Done{};
    const size_t needed = slots_.size() + count - capacity_;
    const size_t evicted = std::min(slots_.size(), std::max(needed, capacity_ / 4));
    if (evicted == 0)
        return Done{};
    std::vector<std::pair<uint64_t, uint32_t>> by_use;
    by_use.reserve(slots_.size());
    for (const auto& [index, slot] : slots_)
        by_use.emplace_back(slot.last_use, index);
    std::nth_element(by_use.begin(), by_use.begin() + static_cast<std::ptrdiff_t>(evicted - 1), by_use.end());
    const bool any_dirty = std::any_of(by_use.begin(), by_use.begin() + static_cast<std::ptrdiff_t>(evicted),
                                       [this](const auto& use) { return slots_.at(use.second).dirty; });
    if (any_dirty)
        TRY(flush());
    for (size_t i = 0; i < evicted; ++i)
        slots_.erase(by_use[i].second);
    recent_ = nullptr;
    return Done{};
}

// `count` dirty sectors from `first` on, contiguous, to every copy.
IoStatus FatTable::write_run(Slots::iterator first, uint32_t count) {
    run_.resize(size_t{count} * 512);
    auto slot = first;
    for (uint32_t i = 0; i < count; ++i, ++slot)
        std::memcpy(run_.data() + size_t{i} * 512, slot->second.data.data(), 512);
    IoStatus written = Done{};
    for (uint32_t copy = 0; written && copy < geometry_.fat_count; ++copy)
        written = io_.write(geometry_.fat_sector(copy, first->first), run_);
    if (written)
        written = io_.flush();
    if (!written) {
        failed_write_ = written.error();
        return written;
    }
    slot = first;
    for (uint32_t i = 0; i < count; ++i, ++slot)
        slot->second.dirty = false;
    return Done{};
}

// The cached sector that holds FAT byte `offset`, where `held` holds the
// byte before it: an entry's bytes are visited in order, and only a FAT12
// entry can run into the next sector.
IoResult<FatTable::Slot*> FatTable::sector_for(uint32_t offset, Slot* held) {
    if (held && offset % 512 != 0)
        return held;
    return load(offset / 512);
}

uint32_t FatTable::free_in_sector(const uint8_t* sector, uint32_t index, uint32_t first, uint32_t end) const {
    const uint32_t width = geometry_.entry_bytes();
    const uint32_t from = std::max(first, index * 512 / width);
    const uint32_t to = std::min(end, (index + 1) * 512 / width);
    uint32_t free = 0;
    for (uint32_t cluster = from; cluster < to; ++cluster)
        free += read_entry(sector + cluster * width % 512) == 0 ? 1 : 0;
    return free;
}

IoResult<uint32_t> FatTable::count_free() {
    const uint32_t first = 2;
    const uint32_t end = geometry_.last_cluster() + 1;
    uint32_t free = 0;
    if (geometry_.type == FatType::Fat12) {
        for (uint32_t cluster = first; cluster < end; ++cluster)
            free += TRY(get(cluster)) == 0 ? 1 : 0;
        return free;
    }
    const uint32_t width = geometry_.entry_bytes();
    const uint32_t last_index = (end * width - 1) / 512;
    for (uint32_t index = first * width / 512; index <= last_index;) {
        if (auto cached = slots_.find(index); cached != slots_.end()) {
            free += free_in_sector(cached->second.data.data(), index, first, end);
            ++index;
            continue;
        }
        const uint32_t count = std::min(missing_run(index), last_index + 1 - index);
        run_.resize(size_t{count} * 512);
        if (!io_.read(geometry_.fat_sector(0, index), run_)) {
            // A copy that cannot be read may have an intact twin: through the cache.
            const Slot* slot = TRY(load(index));
            free += free_in_sector(slot->data.data(), index, first, end);
            ++index;
            continue;
        }
        for (uint32_t i = 0; i < count; ++i)
            free += free_in_sector(run_.data() + size_t{i} * 512, index + i, first, end);
        index += count;
    }
    return free;
}

IoResult<uint32_t> FatTable::load_and_get(uint32_t cluster) {
    const uint32_t offset = geometry_.entry_offset(cluster);
    if (geometry_.type != FatType::Fat12) {
        // A FAT16 or FAT32 entry lies within one sector.
        Slot* sector = TRY(load(offset / 512));
        return read_entry(sector->data.data() + offset % 512);
    }
    // A FAT12 entry may run into the next sector.
    const uint32_t width = geometry_.entry_bytes();
    uint32_t raw = 0;
    Slot* slot = nullptr;
    for (uint32_t i = 0; i < width; ++i) {
        slot = TRY(sector_for(offset + i, slot));
        raw |= static_cast<uint32_t>(slot->data[(offset + i) % 512]) << (8 * i);
    }
    if (cluster & 1)
        raw >>= 4;
    return raw & geometry_.entry_mask();
}

IoStatus FatTable::load_and_set(uint32_t cluster, uint32_t value) {
    const uint32_t offset = geometry_.entry_offset(cluster);
    if (geometry_.type != FatType::Fat12) {
        Slot* sector = TRY(load(offset / 512));
        write_entry(*sector, offset % 512, value);
        return Done{};
    }
    // A FAT12 entry shares a byte with its neighbour and may run into the next sector.
    const uint32_t width = geometry_.entry_bytes();
    const uint32_t keep = (cluster & 1) ? 0x000F : 0xF000;
    const uint32_t bits = (cluster & 1) ? (value & geometry_.entry_mask()) << 4 : value & geometry_.entry_mask();
    Slot* slot = nullptr;
    for (uint32_t i = 0; i < width; ++i) {
        slot = TRY(sector_for(offset + i, slot));
        uint8_t& byte = slot->data[(offset + i) % 512];
        const uint32_t keep_byte = (keep >> (8 * i)) & 0xFF;
        const auto updated = static_cast<uint8_t>((byte & keep_byte) | ((bits >> (8 * i)) & ~keep_byte));
        if (byte != updated) {
            byte = updated;
            slot->dirty = true;
        }
    }
    return Done{};
}

IoStatus FatTable::flush() {
    for (auto first = slots_.begin(); first != slots_.end();) {
        if (!first->second.dirty) {
            ++first;
            continue;
        }
        uint32_t count = 1;
        auto end = std::next(first);
        while (end != slots_.end() && end->second.dirty && end->first == first->first + count &&
               count < write_run_sectors) {
            ++count;
            ++end;
        }
        TRY(write_run(first, count));
        first = end;
    }
    failed_write_.reset();
    return Done{};
}

bool FatTable::dirty() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const auto& entry) { return entry.second.dirty; });
}

}  // namespace pc::fat
