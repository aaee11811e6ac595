#pragma once
// The mounts that the kernel lists for this process in
// /proc/self/mountinfo: where each is, what file system it is, and what it
// was mounted from.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc::posix {

struct Mount {
    uint64_t id = 0;          // as statx's STATX_MNT_ID gives it
    uint32_t major = 0;       // the st_dev of its files
    uint32_t minor = 0;
    std::string mount_point;  // in this process's view
    std::string type;         // "vfat", "tmpfs", "fuse.sshfs"
    std::string source;       // "/dev/sdb1", or whatever the file system calls itself ("proc")
    bool operator==(const Mount&) const = default;
};

// The mounts of a mountinfo text, with its octal escapes ("\040" for a
// space) undone; a line that does not parse is passed over.
std::vector<Mount> parse_mount_table(std::string_view text);

// This process's mounts; none when /proc is not there to tell.
std::vector<Mount> mount_table();

}  // namespace pc::posix
