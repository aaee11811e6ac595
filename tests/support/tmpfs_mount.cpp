/*
 * Ties a tmpfs mount to an object's life; an object exists only after a successful mount.
 */
#include "tests/support/tmpfs_mount.h"

#include <sys/mount.h>

namespace support {

std::unique_ptr<TmpfsMount> TmpfsMount::mount(const std::string& directory, const std::string& options) {
    if (::mount("tmpfs", directory.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        return nullptr;
    return std::unique_ptr<TmpfsMount>(new TmpfsMount(directory));
}

// MNT_DETACH takes the mount off the tree even while something still uses it.
TmpfsMount::~TmpfsMount() { umount2(directory_.c_str(), MNT_DETACH); }

bool TmpfsMount::remount_read_only() {
    // A remount replaces the flags, so the first ones are repeated.
    return ::mount(nullptr, directory_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

}  // namespace support
