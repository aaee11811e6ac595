#pragma once
// Whether a directory that a drive is mapped to holds a card: it must be
// the root of a mounted file system, and not of the one that holds "/". An
// empty mount point, or a directory of the host's own file system, would
// otherwise be filled in place of the card.

#include <cstdint>

namespace pc::host {

enum class MountState : uint8_t {
    MountedCard,       // the root of a file system other than the system's
    NotMounted,        // a directory inside some file system
    SystemFileSystem,  // the root of the file system that holds "/", or a bind mount of part of it
};

MountState mount_state(int directory_fd);

}  // namespace pc::host
