#pragma once
// The drive map on Windows (pc/host/drive_map.h): DOSDRIVE_E=PATH maps E:
// to a card image or a directory (medium_drive.h); a letter that no
// variable maps is the system's own drive of that letter (system_drive.h).
// Windows has no mtools configuration files to read. FAT drives stamp
// their entries with the local time.

#include <string>
#include <vector>

#include "pc/dos/dos_clock.h"
#include "pc/host/drive_map.h"
#include "pc/windows/host_clock.h"

namespace pc::windows {

struct DriveMapOptions {
    DosClock clock = host_local_time;  // for FAT drives' directory entries
    // Hears the notices of what the run meets on the card later, as it meets them.
    host::DriveNoticeSink later;
};

// Drive `drive` (0 = A:); none when the letter is neither mapped nor a
// drive of the system.
host::DriveMap build_drive_map(const std::vector<std::string>& environment, int drive,
                               const DriveMapOptions& options = {});

}  // namespace pc::windows
