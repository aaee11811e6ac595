#pragma once
// Sector devices on the host: an image file or a block device (a whole card
// or one partition), from a byte offset on.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "pc/host/host_file.h"
#include "pc/sector_device.h"

namespace pc::host {

inline constexpr uint64_t whole_image = std::numeric_limits<uint64_t>::max();

// The sectors of `file` from byte `offset` on, covering `bytes` or less
// where the file ends; read_only() when the file is. A last partial sector
// reads as zeros past the end, and nothing is written there. Runs of
// contiguous sector writes go out as one write (WriteBehindDevice): flush()
// or sync() before relying on what the file holds.
std::unique_ptr<SectorDevice> image_device(std::unique_ptr<HostFile> file, uint64_t offset = 0,
                                           uint64_t bytes = whole_image);

struct ImageOpening {
    std::unique_ptr<SectorDevice> device;  // empty when the open failed
    int error = 0;                         // errno of the failed open
};

// The image device of the file at `path`. Opens for reading and writing,
// and for reading only when that is all the host allows or the path has no
// write permission bit at all (the device is then read_only(): a
// write-protected medium). A block device is opened exclusively, so a
// mounted card is refused (EBUSY). The file holds the card's lock for its
// life; a card that another run holds is refused (EWOULDBLOCK).
// Each face opens its files with its own API and defines this function
// (pc/posix/card_file.cpp).
ImageOpening open_image(const std::string& path, uint64_t offset = 0, uint64_t bytes = whole_image);

}  // namespace pc::host
