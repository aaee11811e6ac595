/*
 * Finds the mount that an open directory belongs to and sorts mounts into FAT cards, the system's
 * own and others. mount_of looks the directory up in a freshly read mount table, by mount ID or by
 * device and inode; file_system_kind then judges a Mount by its type first and its place second.
 */
#include "pc/posix/mounted_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace pc::posix {

namespace {

constexpr std::array<std::string_view, 3> fat_types = {"vfat", "msdos", "fuse.fusefat"};

constexpr std::array<std::string_view, 22> pseudo_types = {
    "proc",     "sysfs",     "devtmpfs",    "devpts",   "cgroup",   "cgroup2",    "securityfs", "debugfs",
    "tracefs",  "configfs",  "pstore",      "bpf",      "mqueue",   "hugetlbfs",  "fusectl",    "binfmt_misc",
    "autofs",   "efivarfs",  "selinuxfs",   "rpc_pipefs", "nsfs",   "nfsd"};

constexpr std::array<std::string_view, 4> system_directories = {"/dev", "/proc", "/sys", "/run"};

// The character after the prefix must be a slash: "/dev/shm" is below "/dev", "/devices" is not.
bool at_or_below(std::string_view path, std::string_view directory) {
    return path.starts_with(directory) && (path.size() == directory.size() || path[directory.size()] == '/');
}

template <size_t n>
bool listed(const std::array<std::string_view, n>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// The order of the tests matters. FAT is tested before the place, so a vfat card mounted at
// /run/media/card is a FatCard, while a tmpfs at /run is System and a tmpfs at /mnt/test is Other.
FileSystemKind file_system_kind(const Mount& mount) {
    if (listed(pseudo_types, mount.type))
        return FileSystemKind::System;
    if (listed(fat_types, mount.type))
        return FileSystemKind::FatCard;
    const bool system_place =
        std::any_of(system_directories.begin(), system_directories.end(),
                    [&](std::string_view directory) { return at_or_below(mount.mount_point, directory); });
    return system_place ? FileSystemKind::System : FileSystemKind::Other;
}

// Where the kernel gives a mount's ID (Linux 5.8 on) it names the mount;
// elsewhere the mount is the last listed of the directory's device whose
// mount point is this directory.
std::optional<Mount> mount_of(int directory_fd) {
    struct statx extended {};
    // Success of the call is not enough: a kernel that does not know the ID leaves its bit out of
    // stx_mask.
    const bool have_id = statx(directory_fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &extended) == 0 &&
                         (extended.stx_mask & STATX_MNT_ID);
    struct stat directory {};
    if (!have_id && fstat(directory_fd, &directory) != 0)
        return std::nullopt;
    std::optional<Mount> found;
    for (const Mount& mount : mount_table()) {
        if (have_id) {
            if (mount.id == extended.stx_mnt_id)
                return mount;
            continue;
        }
        // The device numbers are compared first, so the mount points of unrelated mounts are not
        // looked up. The stat then checks that the path still leads to this directory, which it
        // does not when another mount covers it.
        struct stat point {};
        if (mount.major == major(directory.st_dev) && mount.minor == minor(directory.st_dev) &&
            stat(mount.mount_point.c_str(), &point) == 0 && point.st_dev == directory.st_dev &&
            point.st_ino == directory.st_ino)
            found = mount;
    }
    // Empty when no listed mount matched.
    return found;
}

}  // namespace pc::posix
