#pragma once
// A card's image file or block device on POSIX: opened as open_image()
// says, read and written with pread and pwrite.
// One run per card at a time: the run takes an exclusive lock (flock) on
// the card's image file, device node or mounted directory and holds it to
// its end. A card whose lock another process holds is in use.

#include <cstdint>
#include <memory>
#include <string>

#include "pc/host/image_device.h"
#include "pc/base/sector_device.h"

namespace pc::posix {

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
ImageOpening open_image(const std::string& path, uint64_t offset = 0, uint64_t bytes = host::whole_image);

// Locks the card that `fd` has open, for as long as that descriptor lives.
// False when another open file holds the lock. A file system that cannot
// lock at all (an old network file system) lets the run go on unlocked.
bool lock_card(int fd);

// Whether another process holds the lock of the card at `path`, found by
// trying it and letting go at once: the kernel refuses a second exclusive
// open of a block device before the lock can tell who has it.
bool card_locked_elsewhere(const std::string& path);

}  // namespace pc::posix
