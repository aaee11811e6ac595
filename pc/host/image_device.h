#pragma once
// Sector devices on the host: an image file or a block device (a whole card
// or one partition), from a byte offset on.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "pc/sector_device.h"

namespace pc::host {

struct ImageOpening {
    std::unique_ptr<SectorDevice> device;  // empty when the open failed
    int error = 0;                         // errno of the failed open
};

inline constexpr uint64_t whole_image = std::numeric_limits<uint64_t>::max();

// The device covers `bytes` from `offset` on, or less where the image or
// block device ends. Opens for reading and writing, and for reading only
// when that is all the host allows or the path has no write permission bit
// at all (the device is then read_only(): a write-protected medium).
// A block device is opened exclusively, so a mounted card is refused (EBUSY).
// The device holds the card's lock (card_lock.h) for its life; a card that
// another run holds is refused (EWOULDBLOCK).
// Runs of contiguous sector writes go out as one write (WriteBehindDevice):
// flush() or sync() before relying on what the file holds.
ImageOpening open_image(const std::string& path, uint64_t offset = 0, uint64_t bytes = whole_image);

}  // namespace pc::host
