#include "pc/windows/medium_drive.h"

#include <windows.h>

#include <array>

#include "pc/fat/partition_table.h"
#include "pc/host/fat_card_drive.h"
#include "pc/host/image_device.h"
#include "pc/host/unavailable_drive.h"
#include "pc/windows/card_file.h"
#include "pc/windows/directory_drive.h"
#include "pc/windows/drive_notices.h"
#include "pc/windows/wide_text.h"

namespace pc::windows {

namespace {

using host::MediumDrive;

MediumDrive unavailable(IoError answer, bool present, std::string notice) {
    return {std::make_unique<host::UnavailableDrive>(answer), present, {std::move(notice)}};
}

// A card that this user may not open is no more usable than a missing one,
// but it is there: DOS hears a write-protected card.
MediumDrive cannot_open(const std::string& path, DWORD error) {
    if (error == ERROR_ACCESS_DENIED)
        return unavailable(IoError::device_error(DeviceError::WriteProtected), false, no_permission_notice(path));
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return unavailable(host::device_in_use(), true, in_use_notice(path));
    if (error == ERROR_NOT_READY)
        return unavailable(IoError::device_error(DeviceError::NotReady), false, no_card_notice(path));
    return unavailable(IoError::device_error(DeviceError::NotReady), false, cannot_open_notice(path, error));
}

MediumDrive directory_drive(const std::string& path, const host::NoticeSink& later) {
    host::WatchedNotices watched;
    watched.no_free_space = no_free_space_notice(path);
    MediumDrive made;
    made.drive = host::watched_drive(std::make_unique<DirectoryDrive>(wide(path)), std::move(watched), later);
    return made;
}

struct PartitionStart {
    uint64_t offset = 0;
    uint64_t bytes = 0;  // the partition's length
    bool found = false;  // the MBR was read and has the partition
};

PartitionStart find_partition(host::HostFile& file, uint64_t table_offset, uint64_t number) {
    std::array<uint8_t, sector_size> sector{};
    if (table_offset + sector.size() > file.size() || file.read_at(table_offset, sector) != SectorStatus::Ok)
        return {};
    const std::optional<fat::PartitionExtent> partition = fat::primary_partition(sector, number);
    if (!partition)
        return {};
    return {table_offset + uint64_t{partition->first} * sector_size, uint64_t{partition->count} * sector_size, true};
}

MediumDrive image_drive(const host::MediumLocation& location, const DosClock& clock, const host::NoticeSink& later) {
    CardFileOpening opening = open_card_file(wide(location.path));
    if (!opening.file)
        return cannot_open(location.path, opening.error);
    uint64_t offset = location.offset;
    uint64_t bytes = host::whole_image;
    if (location.partition != 0) {
        const PartitionStart start = find_partition(*opening.file, offset, location.partition);
        if (!start.found)
            return unavailable(IoError::device_error(DeviceError::UnknownMedia), false,
                               location.path + " has no partition " + std::to_string(location.partition));
        // The volume is bounded by its partition: what follows it is not ours.
        offset = start.offset;
        bytes = start.bytes;
    }
    const bool read_only = opening.file->read_only();
    MediumDrive made;
    if (read_only)
        made.notices.push_back(read_only_notice(location.path));
    host::FatCardDrive card = host::fat_card_drive(host::image_device(std::move(opening.file), offset, bytes),
                                                   {location.path, offset, 0, false, {}}, windows_card_notices(),
                                                   clock, later);
    made.drive = std::move(card.drive);
    made.notices.insert(made.notices.end(), card.notices.begin(), card.notices.end());
    return made;
}

}  // namespace

MediumDrive open_medium_drive(const host::MediumLocation& location, const DosClock& clock,
                              const host::NoticeSink& later) {
    const DWORD attributes = GetFileAttributesW(wide(location.path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return cannot_open(location.path, GetLastError());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return directory_drive(location.path, later);
    return image_drive(location, clock, later);
}

}  // namespace pc::windows
