#include "pc/fat/fat_table.h"

#include <algorithm>

namespace pc::fat {

IoResult<FatTable::Slot*> FatTable::load(uint32_t index) {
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
    return &found->second;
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

IoResult<uint8_t> FatTable::byte_at(uint32_t offset) {
    IoResult<Slot*> slot = load(offset / 512);
    if (!slot)
        return unexpected(slot.error());
    return (*slot)->data[offset % 512];
}

IoStatus FatTable::set_byte(uint32_t offset, uint8_t value) {
    IoResult<Slot*> slot = load(offset / 512);
    if (!slot)
        return unexpected(slot.error());
    if ((*slot)->data[offset % 512] != value) {
        (*slot)->data[offset % 512] = value;
        (*slot)->dirty = true;
    }
    return Done{};
}

IoResult<uint32_t> FatTable::get(uint32_t cluster) {
    const uint32_t offset = geometry_.entry_offset(cluster);
    const uint32_t width = geometry_.entry_bytes();
    uint32_t raw = 0;
    for (uint32_t i = 0; i < width; ++i) {
        IoResult<uint8_t> byte = byte_at(offset + i);
        if (!byte)
            return unexpected(byte.error());
        raw |= static_cast<uint32_t>(*byte) << (8 * i);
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
    for (uint32_t i = 0; i < width; ++i) {
        const uint32_t shift = 8 * i;
        const uint32_t keep_byte = (keep >> shift) & 0xFF;
        uint8_t byte = static_cast<uint8_t>(bits >> shift);
        if (keep_byte != 0) {
            IoResult<uint8_t> old = byte_at(offset + i);
            if (!old)
                return unexpected(old.error());
            byte = static_cast<uint8_t>((*old & keep_byte) | (byte & ~keep_byte));
        }
        if (IoStatus written = set_byte(offset + i, byte); !written)
            return written;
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
