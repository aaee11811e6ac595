/*
 * Turns a location into a drive, first asking Windows what stands at its path. A directory gets a
 * directory drive; anything else is opened as a card image, its volume is located through the
 * partition table, and a FAT drive is set up on that stretch of the file. Where a step finds the
 * medium unusable, the result is still a MediumDrive, made from a finding that says why.
 */
#include "pc/windows/medium_drive.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "pc/host/fat_card_drive.h"
#include "pc/host/image_device.h"
#include "pc/host/volume_extent.h"
#include "pc/windows/card_file.h"
#include "pc/windows/directory_drive.h"
#include "pc/windows/drive_notices.h"
#include "pc/windows/medium_finding.h"
#include "pc/windows/wide_text.h"

namespace pc::windows {

namespace {

using host::MediumDrive;

using Kind = MediumFinding::Kind;

// Sharing and lock violations both mean that someone else holds the file. Codes not listed, such
// as ERROR_FILE_NOT_FOUND, become CannotOpen, and the code travels along in the finding.
Kind kind_of_failed_open(DWORD error) {
    if (error == ERROR_ACCESS_DENIED)
        return Kind::NoPermission;
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return Kind::InUse;
    return error == ERROR_NOT_READY ? Kind::NoCard : Kind::CannotOpen;
}

MediumDrive cannot_open(const std::string& path, DWORD error) {
    return unusable_medium({.kind = kind_of_failed_open(error), .path = path, .error = error});
}

MediumDrive directory_drive(const std::string& path, const host::NoticeSink& later) {
    host::WatchedNotices watched;
    // DirectoryDrive takes no notices itself, so the text for a full disk is worded here, where
    // the path is known, and goes to the wrapper around the drive.
    watched.no_free_space = no_free_space_notice(path);
    MediumDrive made;
    made.drive = host::watched_drive(std::make_unique<DirectoryDrive>(wide(path)), std::move(watched), later);
    return made;
}

// The sector that holds the location's partition table, or less of it
// where the file ends first.
std::vector<uint8_t> table_sector(host::HostFile& file, const host::MediumLocation& location) {
    const uint64_t offset = host::partition_table_offset(location);
    // The comparison guards the subtraction: a table at or past the end gives an empty sector. A
    // 700-byte file with its table at 512 gives 188 bytes.
    std::vector<uint8_t> sector(offset < file.size() ? std::min<uint64_t>(sector_size, file.size() - offset) : 0);
    // A failed read is treated like a file that ends before the table, so no half-read bytes are
    // taken for partitions.
    if (file.read_at(offset, sector) != SectorStatus::Ok)
        sector.clear();
    return sector;
}

MediumDrive image_drive(const host::MediumLocation& location, const DosClock& clock, const host::NoticeSink& later) {
    CardFileOpening opening = open_card_file(wide(location.path));
    if (!opening.file)
        return cannot_open(location.path, opening.error);
    const host::VolumeExtent extent = host::volume_extent(location, table_sector(*opening.file, location));
    if (extent.finding != host::VolumeExtent::Finding::Bounded)
        return unusable_medium({.kind = extent.finding == host::VolumeExtent::Finding::OverlappingPartitions
                                            ? Kind::OverlappingPartitions
                                            : Kind::NoSuchPartition,
                                .path = location.path, .detail = extent.problem});
    const uint64_t offset = extent.offset;
    // Asked before the file is moved into the image device, since opening.file is empty after
    // that.
    const bool read_only = opening.file->read_only();
    MediumDrive made;
    if (read_only)
        made.notices.push_back(read_only_notice(location.path));
    host::FatCardDrive card = host::fat_card_drive(host::image_device(std::move(opening.file), offset, extent.bytes),
                                                   {location.path, offset, 0, false, {}}, windows_card_notices(),
                                                   clock, later);
    made.drive = std::move(card.drive);
    // Appended, so that the notice about reading only stays ahead of what was found on the card.
    made.notices.insert(made.notices.end(), card.notices.begin(), card.notices.end());
    return made;
}

}  // namespace

MediumDrive open_medium_drive(const host::MediumLocation& location, const DosClock& clock,
                              const host::NoticeSink& later) {
    // One query serves two ends: a path that cannot be looked up stops here with its error, and a
    // directory is sorted out before anything tries to open it as an image.
    const DWORD attributes = GetFileAttributesW(wide(location.path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return cannot_open(location.path, GetLastError());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return directory_drive(location.path, later);
    return image_drive(location, clock, later);
}

}  // namespace pc::windows
