#include "pc/posix/mount_point.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace pc::host {

namespace {

// The kernel says so where it can (Linux 5.8 on); elsewhere a mount root is
// a directory whose parent is on another device, or is itself ("/").
bool mount_root(int directory_fd, const struct stat& directory) {
    struct statx extended {};
    if (statx(directory_fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &extended) == 0 &&
        (extended.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return (extended.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    struct stat parent {};
    if (fstatat(directory_fd, "..", &parent, 0) != 0)
        return false;
    return parent.st_dev != directory.st_dev || parent.st_ino == directory.st_ino;
}

}  // namespace

MountState mount_state(int directory_fd) {
    struct stat directory {};
    struct stat system_root {};
    if (fstat(directory_fd, &directory) != 0 || !mount_root(directory_fd, directory))
        return MountState::NotMounted;
    if (stat("/", &system_root) == 0 && system_root.st_dev == directory.st_dev)
        return MountState::SystemFileSystem;
    return MountState::MountedCard;
}

}  // namespace pc::host
