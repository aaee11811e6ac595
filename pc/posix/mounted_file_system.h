#pragma once
// What a directory drive's directory is the root of, as the mount table
// tells: a FAT card, some other file system (the tests' tmpfs), or one of
// the system's own, which is no card whatever it holds: a pseudo file
// system (proc, sysfs, devtmpfs, cgroup, ...) anywhere, or anything but a
// FAT card at or below /dev, /proc, /sys and /run.

#include <cstdint>
#include <optional>
#include <string>

#include "pc/posix/mount_table.h"

namespace pc::posix {

enum class FileSystemKind : uint8_t { FatCard, Other, System };

FileSystemKind file_system_kind(const Mount& mount);

// The mount whose root `directory_fd` is; none when the mount table does
// not tell.
std::optional<Mount> mount_of(int directory_fd);

}  // namespace pc::posix
