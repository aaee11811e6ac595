#pragma once
// A card's image file or block device on POSIX: opened as open_image()
// says (pc/host/image_device.h), read and written with pread and pwrite.
// One run per card at a time: the run takes an exclusive lock (flock) on
// the card's image file, device node or mounted directory and holds it to
// its end. A card whose lock another process holds is in use.

#include <string>

namespace pc::host {

// Locks the card that `fd` has open, for as long as that descriptor lives.
// False when another open file holds the lock. A file system that cannot
// lock at all (an old network file system) lets the run go on unlocked.
bool lock_card(int fd);

// Whether another process holds the lock of the card at `path`, found by
// trying it and letting go at once: the kernel refuses a second exclusive
// open of a block device before the lock can tell who has it.
bool card_locked_elsewhere(const std::string& path);

}  // namespace pc::host
