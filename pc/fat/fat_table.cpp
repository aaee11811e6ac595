#include "pc/fat/fat_table.h"

#include <algorithm>

namespace pc::fat {

IoResult<FatTable::Slot*> FatTable::load(uint32_t index) {
    if (recent_ && recent_index_ == index) {
        recent_->last_use = ++clock_;
        return recent_;
    }
    auto found = slots_.find(index);
    if (found == slots_.end()) {
        if (IoStatus room = make_room(); !room)
            return unexpected(room.error());
        Slot slot;
        // A copy that cannot be read may have an intact twin.
        IoStatus read = io_.read(geometry_.fat_sector(0, index), slot.data);
        for (uint32_t copy = 1; !read && read.error().device != DeviceError::NotReady && copy < geometry_.fat_count;
             ++copy)
            read = io_.read(geometry_.fat_sector(copy, index), slot.data);
        if (!read)
            return unexpected(read.error());
        found = slots_.emplace(index, slot).first;
    }
    found->second.last_use = ++clock_;
    recent_ = &found->second;
    recent_index_ = index;
    return recent_;
}

IoStatus FatTable::make_room() {
    if (slots_.size() < capacity_)
        return Done{};
    auto oldest = std::min_element(slots_.begin(), slots_.end(), [](const auto& a, const auto& b) {
        return a.second.last_use < b.second.last_use;
    });
    if (oldest->second.dirty) {
        if (IoStatus written = write_back(oldest->first, oldest->second); !written)
            return written;
    }
    if (&oldest->second == recent_)
        recent_ = nullptr;
    slots_.erase(oldest);
    return Done{};
}

IoStatus FatTable::write_back(uint32_t index, Slot& slot) {
    for (uint32_t copy = 0; copy < geometry_.fat_count; ++copy) {
        if (IoStatus written = io_.write(geometry_.fat_sector(copy, index), slot.data); !written)
            return written;
    }
    slot.dirty = false;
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

IoResult<uint32_t> FatTable::get(uint32_t cluster) {
    const uint32_t offset = geometry_.entry_offset(cluster);
    const uint32_t width = geometry_.entry_bytes();
    uint32_t raw = 0;
    Slot* slot = nullptr;
    for (uint32_t i = 0; i < width; ++i) {
        IoResult<Slot*> sector = sector_for(offset + i, slot);
        if (!sector)
            return unexpected(sector.error());
        slot = *sector;
        raw |= static_cast<uint32_t>(slot->data[(offset + i) % 512]) << (8 * i);
    }
    if (geometry_.type == FatType::Fat12 && (cluster & 1))
        raw >>= 4;
    return raw & geometry_.entry_mask();
}

IoStatus FatTable::set(uint32_t cluster, uint32_t value) {
    const uint32_t offset = geometry_.entry_offset(cluster);
    const uint32_t width = geometry_.entry_bytes();
    uint32_t keep = ~geometry_.entry_mask();  // FAT32's top four bits are not ours
    uint32_t bits = value & geometry_.entry_mask();
    if (geometry_.type == FatType::Fat12) {
        keep = (cluster & 1) ? 0x000F : 0xF000;
        bits = (cluster & 1) ? bits << 4 : bits;
    }
    Slot* slot = nullptr;
    for (uint32_t i = 0; i < width; ++i) {
        IoResult<Slot*> sector = sector_for(offset + i, slot);
        if (!sector)
            return unexpected(sector.error());
        slot = *sector;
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
    for (auto& [index, slot] : slots_) {
        if (!slot.dirty)
            continue;
        if (IoStatus written = write_back(index, slot); !written)
            return written;
    }
    return Done{};
}

bool FatTable::dirty() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const auto& entry) { return entry.second.dirty; });
}

}  // namespace pc::fat
