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
#include <string_view>

#include "pc/fat/geometry.h"
#include "pc/host/fat_card_drive.h"
#include "pc/host/image_device.h"
#include "pc/host/permission_notice.h"
#include "pc/host/volume_extent.h"
#include "pc/posix/card_file.h"
#include "pc/posix/card_mounts.h"
#include "pc/posix/card_notices.h"
#include "pc/posix/directory_drive.h"
#include "pc/posix/file_descriptor.h"
#include "pc/posix/medium_finding.h"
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

using Kind = MediumFinding::Kind;

host::MediumDrive found(Kind kind, const std::string& path) {
    return unusable_medium({.kind = kind, .location = {path}});
}

// Only the host tells whether this user lacks the permission, and who may give it.
host::MediumDrive cannot_open(const std::string& path, int error) {
    if (host::lacks_permission(error))
        return unusable_medium({.kind = Kind::NoPermission, .location = {path},
                                .permission = card_permission(path)});
    return unusable_medium({.kind = Kind::CannotOpen, .location = {path}, .error = error});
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
        return found(state == MountState::NotMounted ? Kind::NothingMounted : Kind::SystemRoot,
                     path);
    const std::optional<Mount> mount = mount_of(fd.get());
    const FileSystemKind kind = mount ? file_system_kind(*mount) : FileSystemKind::FatCard;
    if (kind == FileSystemKind::System)
        return unusable_medium({.kind = Kind::SystemFileSystem, .location = {path}, .mount = mount});
    if (!lock_card(fd.get()))
        return found(Kind::LockedByAnotherRun, path);
    struct statvfs volume;
    const bool read_only = fstatvfs(fd.get(), &volume) == 0 && (volume.f_flag & ST_RDONLY);
    host::WatchedNotices watched;
    watched.no_free_space = no_free_space_notice(path);
    host::MediumDrive made;
    made.drive =
        host::watched_drive(std::make_unique<DirectoryDrive>(path, std::move(fd), later), std::move(watched), later);
    if (kind == FileSystemKind::Other)
        made.notices.push_back(not_fat_notice(path, *mount));
    if (read_only)
        made.notices.push_back(read_only_notice(path, card_permission(path)));
    return made;
}

// Where mtools finds no FAT boot sector, it tries the drive's next description.
bool fat_boot_sector_first(SectorDevice& device) {
    std::array<uint8_t, sector_size> sector{};
    return device.sector_count() > 0 && device.read(0, sector) == SectorStatus::Ok &&
           fat::parse_boot_sector(sector).has_value();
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

host::MediumDrive image_drive(const host::MediumLocation& location, host::Mapping mapping, bool block_device,
                              const DosClock& clock, const host::NoticeSink& later) {
    if (const std::optional<std::string> mounted = card_mount(location.path))
        return unusable_medium({.kind = Kind::MountedElsewhere, .location = location, .detail = *mounted});
    const TableSector table = read_table_sector(location);
    if (table.error != 0)
        return cannot_open(location.path, table.error);
    const host::VolumeExtent extent = volume_extent(location, std::span(table.bytes).first(table.length));
    if (extent.finding != host::VolumeExtent::Finding::Bounded)
        return unusable_medium({.kind = extent.finding == host::VolumeExtent::Finding::OverlappingPartitions
                                            ? Kind::OverlappingPartitions
                                            : Kind::NoSuchPartition,
                                .location = location, .detail = extent.problem});
    const uint64_t offset = extent.offset;
    ImageOpening opening = open_image(location.path, offset, extent.bytes);
    if (!opening.device) {
        if (opening.error == EBUSY)
            return found(Kind::HeldBySystem, location.path);
        if (opening.error == EWOULDBLOCK)
            return found(Kind::LockedByAnotherRun, location.path);
        return cannot_open(location.path, opening.error);
    }
    if (mapping == host::Mapping::Mtools && !fat_boot_sector_first(*opening.device))
        return unusable_medium({.kind = Kind::NoFatVolumeThere, .location = location});
    host::MediumDrive made;
    if (opening.device->read_only())
        made.notices.push_back(host::read_only_notice(location.path, card_permission(location.path)));
    host::CardPlace place{location.path, offset, 0, block_device, {}};
    if (block_device)
        place.partition_devices = partition_devices(location.path);
    host::FatCardDrive card =
        fat_card_drive(std::move(opening.device), std::move(place), linux_card_notices(), clock, later);
    made.drive = std::move(card.drive);
    made.notices.insert(made.notices.end(), card.notices.begin(), card.notices.end());
    return made;
}

}  // namespace

host::MediumDrive open_medium_drive(const host::MediumLocation& location, host::Mapping mapping, const DosClock& clock,
                                    const host::NoticeSink& later) {
    if (location.path.size() >= PATH_MAX)
        return found(Kind::PathTooLong, location.path);
    struct stat status;
    if (stat(location.path.c_str(), &status) != 0)
        return cannot_open(location.path, errno);
    if (S_ISDIR(status.st_mode))
        return mapping == host::Mapping::Mtools ? found(Kind::DirectoryForMtools, location.path)
                                                : directory_drive(location.path, later);
    if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode))
        return image_drive(location, mapping, S_ISBLK(status.st_mode), clock, later);
    return unusable_medium({.kind = Kind::NotAMedium, .location = location, .mapping = mapping});
}

}  // namespace pc::posix
