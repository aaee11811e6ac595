/*
 * Checks how the text of the Linux mount table becomes Mount records, and how one such record is
 * classed as a FAT card, a part of the system or something else. The two steps are tested apart:
 * the second builds its records by hand.
 */
#include "pc/posix/mount_table.h"
#include "pc/posix/mounted_file_system.h"

#include <gtest/gtest.h>

namespace pc::host {
namespace {

TEST(MountTable, ReadsEachMountWithItsTypeAndSource) {
    // Octal escapes in a path are decoded, \040 to a space and \134 to a backslash. The fields
    // before the lone dash vary in number, so the type must be looked for after it. Three lines
    // yield no record and do not stop the parse: the one that is no mount line, the one with
    // device x:0, and the last, which breaks off after the type.
    const std::string text =
        "26 32 0:24 / /proc rw,relatime - proc proc rw\n"
        "36 35 98:0 /mnt1 /mnt/my\\040card rw,noatime master:1 shared:7 - vfat /dev/sdb1 rw,fmask=0022\n"
        "not a mount line\n"
        "51 32 0:44 / /tmp/card rw,nosuid - fuse.fusefat fusefat rw,user_id=0\n"
        "52 32 7:0 / /media/a\\134b rw - ext4 /dev/loop0\n"
        "53 32 x:0 / /bad rw - ext4 /dev/loop1 rw\n"
        "54 32 8:1 / /short rw - ext4";
    EXPECT_EQ(posix::parse_mount_table(text),
              (std::vector<posix::Mount>{{26, 0, 24, "/proc", "proc", "proc"},
                                  {36, 98, 0, "/mnt/my card", "vfat", "/dev/sdb1"},
                                  {51, 0, 44, "/tmp/card", "fuse.fusefat", "fusefat"},
                                  {52, 7, 0, "/media/a\\b", "ext4", "/dev/loop0"}}));
}

TEST(MountedFileSystem, TellsTheSystemsOwnFromACard) {
    const struct {
        const char* mount_point;
        const char* type;
        posix::FileSystemKind kind;
    } cases[] = {
        {"/media/card", "vfat", posix::FileSystemKind::FatCard},
        {"/run/media/user/CARD", "vfat", posix::FileSystemKind::FatCard},
        {"/tmp/card", "fuse.fusefat", posix::FileSystemKind::FatCard},
        {"/mnt/x", "ext4", posix::FileSystemKind::Other},
        {"/tmp/bench", "tmpfs", posix::FileSystemKind::Other},
        {"/devices", "tmpfs", posix::FileSystemKind::Other},
        {"/proc", "proc", posix::FileSystemKind::System},
        {"/mnt/proc", "proc", posix::FileSystemKind::System},
        {"/dev", "devtmpfs", posix::FileSystemKind::System},
        {"/sys/fs/cgroup/cpu", "cgroup", posix::FileSystemKind::System},
        {"/somewhere", "cgroup2", posix::FileSystemKind::System},
        {"/dev/shm", "tmpfs", posix::FileSystemKind::System},
        {"/run", "tmpfs", posix::FileSystemKind::System},
        {"/run/user/1000", "tmpfs", posix::FileSystemKind::System},
        {"/sys/fs/cgroup", "tmpfs", posix::FileSystemKind::System},
    };
    // For tmpfs the mount point decides: /dev/shm is the system's, but /devices is not, so a bare
    // prefix match on /dev would be wrong. The type proc decides alone, even at /mnt/proc.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mount_point) + " " + c.type);
        EXPECT_EQ(posix::file_system_kind(posix::Mount{1, 0, 1, c.mount_point, c.type, "card"}), c.kind);
    }
}

}  // namespace
}  // namespace pc::host
