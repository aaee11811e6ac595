#pragma once
// Whether a card's image file or block device is mounted where the
// kernel's exclusive open cannot tell (a FUSE file system opens the card as
// any program does): a mount that /proc/self/mountinfo names it as the
// source of, or a FUSE server (a process that holds /dev/fuse) that has it
// open, since fusefat and the like call their mounts by their own name.
// The card is named by its path, the loop devices over an image, and for a
// block device any partition of it or the disk that holds it.

#include <optional>
#include <string>

namespace pc::posix {

// What holds the card at `path`, as a notice after the path that names
// the unmount ("is mounted at /mnt/x (fuse.fusefat); unmount it first:
// fusermount -u /mnt/x"); none when nothing is mounted from it.
std::optional<std::string> card_mount(const std::string& path);

}  // namespace pc::posix
