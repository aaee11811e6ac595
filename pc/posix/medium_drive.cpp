#include "pc/posix/medium_drive.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "pc/fat/geometry.h"
#include "pc/host/fat_card_drive.h"
#include "pc/host/image_device.h"
#include "pc/host/permission_notice.h"
#include "pc/host/unavailable_drive.h"
#include "pc/host/volume_extent.h"
#include "pc/posix/card_file.h"
#include "pc/posix/card_mounts.h"
#include "pc/posix/card_notices.h"
#include "pc/posix/directory_drive.h"
#include "pc/posix/file_descriptor.h"
#include "pc/posix/mounted_file_system.h"
#include "pc/posix/partition_devices.h"

namespace pc::posix {

namespace {

// Whether a directory that a drive is mapped to holds a card: it must be
// the root of a mounted file system, and not of the one that holds "/". An
// empty mount point, or a directory of the host's own file system, would
// otherwise be filled in place of the card.
enum class MountState : uint8_t {
    MountedCard,       // the root of a file system other than the system's
    NotMounted,        // a directory inside some file system
    SystemFileSystem,  // the root of the file system that holds "/", or a bind mount of part of it
};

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

MountState mount_state(int directory_fd) {
    struct stat directory {};
    struct stat system_root {};
    if (fstat(directory_fd, &directory) != 0 || !mount_root(directory_fd, directory))
        return MountState::NotMounted;
    if (stat("/", &system_root) == 0 && system_root.st_dev == directory.st_dev)
        return MountState::SystemFileSystem;
    return MountState::MountedCard;
}

std::string user_name(uid_t uid) {
    const struct passwd* user = getpwuid(uid);
    return user ? user->pw_name : "uid " + std::to_string(uid);
}

std::optional<std::string> group_that_may_use(const struct stat& status) {
    if (status.st_gid == 0 || (status.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return std::nullopt;
    const struct group* group = getgrgid(status.st_gid);
    if (!group)
        return std::nullopt;
    return std::string(group->gr_name);
}

// EPERM here is an immutable file, which no user may write.
bool user_may_not_write(const std::string& path) {
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

host::CardPermission card_permission(const std::string& path) {
    host::CardPermission permission{user_name(geteuid()), std::nullopt, std::nullopt, false, user_may_not_write(path)};
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        permission.group = group_that_may_use(status);
        permission.no_write_bit = (status.st_mode & 0222) == 0;
        if (geteuid() != 0 && status.st_uid != geteuid())
            permission.owner = user_name(status.st_uid);
    }
    return permission;
}

host::MediumDrive unavailable(IoError answer, bool present, std::string notice) {
    return {std::make_unique<host::UnavailableDrive>(answer), present, {std::move(notice)}};
}

// A card that this user may not open is no more usable than a missing one,
// but it is there: DOS hears a write-protected card ("Permission denied").
host::MediumDrive cannot_open(const std::string& path, int error) {
    if (host::lacks_permission(error))
        return unavailable(IoError::device_error(DeviceError::WriteProtected), false, no_permission_notice(path, card_permission(path)));
    return unavailable(IoError::device_error(DeviceError::NotReady), false,
                       path + ": " + std::strerror(error) + " (no card in the drive)");
}

host::MediumDrive in_use_by_another_run(const std::string& path) {
    return unavailable(host::device_in_use(), true,
                       path + " is in use by another program, which holds its lock; let that run end first");
}

// Linux takes no path of PATH_MAX bytes or more; the notice shows its start.
host::MediumDrive path_too_long(const std::string& path) {
    constexpr size_t shown = 40;
    return unavailable(IoError::device_error(DeviceError::NotReady), false,
                       path.substr(0, shown) + "...: a path of " + std::to_string(path.size()) +
                           " bytes, longer than the " + std::to_string(PATH_MAX - 1) +
                           " that Linux takes (no card in the drive)");
}

host::MediumDrive unmounted(const std::string& path, MountState state) {
    const char* why = state == MountState::NotMounted ? "nothing is mounted there"
                                                       : "the system's own file system, not a card";
    return unavailable(IoError::device_error(DeviceError::NotReady), false,
                       path + ": " + why + " (no card in the drive)");
}

host::MediumDrive system_file_system(const std::string& path, const Mount& mount) {
    const std::string where = mount.mount_point == path ? "" : " at " + mount.mount_point;
    return unavailable(IoError::device_error(DeviceError::NotReady), false,
                       path + ": the system's own " + mount.type + " file system" + where +
                           ", not a card: map the drive to the directory where the card is mounted (no card in "
                           "the drive)");
}

// The run goes on: a card of another file system is still a card to fill.
std::string not_fat_notice(const std::string& path, const Mount& mount) {
    const bool vowel = !mount.type.empty() && std::string_view("aeiou").find(mount.type[0]) != std::string_view::npos;
    return path + " is " + (vowel ? "an " : "a ") + mount.type +
           " file system, not a FAT card; the logger reads FAT cards only";
}

host::MediumDrive directory_drive(const std::string& path, const host::NoticeSink& later) {
    OwnedFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return cannot_open(path, errno);
    if (const MountState state = mount_state(fd.get()); state != MountState::MountedCard)
        return unmounted(path, state);
    const std::optional<Mount> mount = mount_of(fd.get());
    const FileSystemKind kind = mount ? file_system_kind(*mount) : FileSystemKind::FatCard;
    if (kind == FileSystemKind::System)
        return system_file_system(path, *mount);
    if (!lock_card(fd.get()))
        return in_use_by_another_run(path);
    struct statvfs volume;
    const bool read_only = fstatvfs(fd.get(), &volume) == 0 && (volume.f_flag & ST_RDONLY);
    host::WatchedNotices watched;
    watched.no_free_space = no_free_space_notice(path);
    host::MediumDrive made;
    made.drive = host::watched_drive(std::make_unique<DirectoryDrive>(path, std::move(fd), later), std::move(watched), later);
    if (kind == FileSystemKind::Other)
        made.notices.push_back(not_fat_notice(path, *mount));
    if (read_only)
        made.notices.push_back(read_only_notice(path, card_permission(path)));
    return made;
}

// mtools reads no directory as a drive; the next description is tried.
host::MediumDrive directory_for_mtools(const std::string& path) {
    return unavailable(IoError::device_error(DeviceError::NotReady), false,
                       path + " is a directory, which mtools does not read as a drive; map a mounted card's "
                              "directory with DOSDRIVE_ instead");
}

// Where mtools finds no FAT boot sector, it tries the drive's next description.
bool fat_boot_sector_first(SectorDevice& device) {
    std::array<uint8_t, sector_size> sector{};
    return device.sector_count() > 0 && device.read(0, sector) == SectorStatus::Ok &&
           fat::parse_boot_sector(sector).has_value();
}

host::MediumDrive no_fat_volume_there(const host::MediumLocation& location) {
    const std::string where = location.partition != 0 ? "in partition " + std::to_string(location.partition)
                                                      : "at byte " + std::to_string(location.offset);
    return unavailable(IoError::device_error(DeviceError::UnknownMedia), false,
                       location.path + " holds no FAT volume " + where);
}

// The sector that holds the location's partition table: shorter where the
// medium ends first; errno when it cannot be read.
struct TableSector {
    std::array<uint8_t, sector_size> bytes{};
    size_t length = 0;
    int error = 0;
};

TableSector read_table_sector(const host::MediumLocation& location) {
    TableSector table;
    OwnedFd fd(::open(location.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        table.error = errno;
        return table;
    }
    const ssize_t n = pread(fd.get(), table.bytes.data(), table.bytes.size(),
                            static_cast<off_t>(host::partition_table_offset(location)));
    if (n < 0)
        table.error = errno;
    else
        table.length = static_cast<size_t>(n);
    return table;
}

host::MediumDrive image_drive(const host::MediumLocation& location, host::Mapping mapping, bool block_device, const DosClock& clock,
                        const host::NoticeSink& later) {
    if (const std::optional<std::string> mounted = card_mount(location.path))
        return unavailable(host::device_in_use(), true, location.path + *mounted);
    const TableSector table = read_table_sector(location);
    if (table.error != 0)
        return cannot_open(location.path, table.error);
    const host::VolumeExtent extent = volume_extent(location, std::span(table.bytes).first(table.length));
    if (extent.finding != host::VolumeExtent::Finding::Bounded)
        return unavailable(IoError::device_error(DeviceError::UnknownMedia),
                           extent.finding == host::VolumeExtent::Finding::OverlappingPartitions,
                           location.path + extent.problem);
    const uint64_t offset = extent.offset;
    ImageOpening opening = open_image(location.path, offset, extent.bytes);
    if (!opening.device) {
        if (opening.error == EBUSY)
            return unavailable(host::device_in_use(), true,
                               location.path + " is in use by the system (mounted?); unmount it first");
        if (opening.error == EWOULDBLOCK)
            return in_use_by_another_run(location.path);
        return cannot_open(location.path, opening.error);
    }
    if (mapping == host::Mapping::Mtools && !fat_boot_sector_first(*opening.device))
        return no_fat_volume_there(location);
    host::MediumDrive made;
    if (opening.device->read_only())
        made.notices.push_back(host::read_only_notice(location.path, card_permission(location.path)));
    host::CardPlace place{location.path, offset, 0, block_device, {}};
    if (block_device)
        place.partition_devices = partition_devices(location.path);
    host::FatCardDrive card = fat_card_drive(std::move(opening.device), std::move(place), linux_card_notices(), clock, later);
    made.drive = std::move(card.drive);
    made.notices.insert(made.notices.end(), card.notices.begin(), card.notices.end());
    return made;
}

}  // namespace

host::MediumDrive open_medium_drive(const host::MediumLocation& location, host::Mapping mapping, const DosClock& clock,
                              const host::NoticeSink& later) {
    if (location.path.size() >= PATH_MAX)
        return path_too_long(location.path);
    struct stat status;
    if (stat(location.path.c_str(), &status) != 0)
        return cannot_open(location.path, errno);
    if (S_ISDIR(status.st_mode))
        return mapping == host::Mapping::Mtools ? directory_for_mtools(location.path) : directory_drive(location.path, later);
    if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode))
        return image_drive(location, mapping, S_ISBLK(status.st_mode), clock, later);
    return unavailable(IoError::device_error(DeviceError::UnknownMedia), mapping == host::Mapping::Dosdrive,
                       location.path + " is not a directory, an image file or a block device");
}

}  // namespace pc::posix
