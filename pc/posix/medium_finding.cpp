/*
 * Turns a finding into the drive that DOS meets. answer_to picks the error and whether a card
 * counts as present, notice_of words the message from the same finding, and unusable_medium joins
 * the two. Both switches name each Kind without a default, so a new Kind needs a case in both:
 * without one it would answer "not ready" with the bare path as its notice.
 */
#include "pc/posix/medium_finding.h"

#include <climits>
#include <cstring>

#include "pc/host/unavailable_drive.h"

namespace pc::posix {

namespace {

using Kind = MediumFinding::Kind;

// Error and presence are kept apart because one error goes with either: UnknownMedia is present
// for overlapping partitions but absent for a missing one.
struct Answer {
    IoError error;
    bool present;
};

constexpr const char* no_card = " (no card in the drive)";

Answer not_ready() { return {IoError::device_error(DeviceError::NotReady), false}; }
Answer unknown_media(bool present) { return {IoError::device_error(DeviceError::UnknownMedia), present}; }
Answer in_use() { return {host::device_in_use(), true}; }

// A card that this user may not open is no more usable than a missing one,
// but it is there: DOS hears a write-protected card ("Permission denied").
Answer answer_to(const MediumFinding& found) {
    switch (found.kind) {
    case Kind::NoPermission: return {IoError::device_error(DeviceError::WriteProtected), false};
    case Kind::LockedByAnotherRun:
    case Kind::HeldBySystem:
    case Kind::MountedElsewhere: return in_use();
    case Kind::NoFatVolumeThere:
    case Kind::NoSuchPartition: return unknown_media(false);
    case Kind::OverlappingPartitions: return unknown_media(true);
    // The mapping decides here: a pipe named by a DOSDRIVE_ mapping counts as present, the same
    // pipe named by an mtools description does not.
    case Kind::NotAMedium: return unknown_media(found.mapping == host::Mapping::Dosdrive);
    case Kind::PathTooLong:
    case Kind::CannotOpen:
    case Kind::NothingMounted:
    case Kind::SystemRoot:
    case Kind::SystemFileSystem:
    case Kind::DirectoryForMtools: break;
    }
    return not_ready();
}

// Linux takes no path of PATH_MAX bytes or more; the notice shows its start.
std::string path_too_long(const std::string& path) {
    // A path of 5000 bytes shows its first 40, then "...: a path of 5000 bytes, longer than the
    // 4095 that Linux takes"; PATH_MAX is 4096 and counts the closing null byte.
    constexpr size_t shown = 40;
    return path.substr(0, shown) + "...: a path of " + std::to_string(path.size()) + " bytes, longer than the " +
           std::to_string(PATH_MAX - 1) + " that Linux takes" + no_card;
}

std::string system_file_system(const std::string& path, const Mount& mount) {
    // The mount point is named only when it differs from the mapped path, as when a link leads to
    // /proc.
    const std::string where = mount.mount_point == path ? "" : " at " + mount.mount_point;
    return path + ": the system's own " + mount.type + " file system" + where +
           ", not a card: map the drive to the directory where the card is mounted" + no_card;
}

std::string no_fat_volume_there(const host::MediumLocation& location) {
    // Partition 0 means that none was asked for, so the offset says where: partition 2 gives "in
    // partition 2", partition 0 with offset 32256 gives "at byte 32256".
    const std::string where = location.partition != 0 ? "in partition " + std::to_string(location.partition)
                                                      : "at byte " + std::to_string(location.offset);
    return location.path + " holds no FAT volume " + where;
}

std::string notice_of(const MediumFinding& found) {
    const std::string& path = found.location.path;
    switch (found.kind) {
    case Kind::PathTooLong: return path_too_long(path);
    case Kind::CannotOpen: return path + ": " + std::strerror(found.error) + no_card;
    case Kind::NoPermission: return host::no_permission_notice(path, found.permission);
    case Kind::NothingMounted: return path + ": nothing is mounted there" + no_card;
    case Kind::SystemRoot: return path + ": the system's own file system, not a card" + no_card;
    case Kind::SystemFileSystem: return system_file_system(path, found.mount.value_or(Mount{}));
    case Kind::LockedByAnotherRun:
        return path + " is in use by another program, which holds its lock; let that run end first";
    case Kind::HeldBySystem: return path + " is in use by the system (mounted?); unmount it first";
    case Kind::MountedElsewhere:
    case Kind::NoSuchPartition:
    // The detail is joined on with nothing between, so it has to bring its own leading space or
    // punctuation.
    case Kind::OverlappingPartitions: return path + found.detail;
    // mtools reads no directory as a drive; the next description is tried.
    case Kind::DirectoryForMtools:
        return path + " is a directory, which mtools does not read as a drive; map a mounted card's directory "
                      "with DOSDRIVE_ instead";
    case Kind::NoFatVolumeThere: return no_fat_volume_there(found.location);
    case Kind::NotAMedium: return path + " is not a directory, an image file or a block device";
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return path;
}

}  // namespace

host::MediumDrive unusable_medium(const MediumFinding& found) {
    const Answer answer = answer_to(found);
    return {std::make_unique<host::UnavailableDrive>(answer.error), answer.present, {notice_of(found)}};
}

}  // namespace pc::posix
