#pragma once
// The drive map on a POSIX host (pc/host/drive_map.h): its media are image
// files, block devices and mounted directories (medium_drive.h), its mtools
// files are read from the system's directory and the user's home, and its
// FAT drives stamp their entries with the local time.

#include <string>
#include <vector>

#include "pc/dos/dos_clock.h"
#include "pc/host/drive_map.h"
#include "pc/posix/host_clock.h"

namespace pc::posix {

struct DriveMapOptions {
    std::string system_directory = "/etc";  // of the system's mtools files
    DosClock clock = host_local_time;       // for FAT drives' directory entries
    // Hears the notices of what the run meets on the card later, as it meets them.
    host::DriveNoticeSink later;
};

// map_drive() with this host's media. `environment`: HOME and MTOOLSRC
// name the user's mtools files (mtools_files.h), whose file names
// may use the environment's variables.
host::DriveMap build_drive_map(const std::vector<std::string>& environment, int drive,
                               const DriveMapOptions& options = {});

}  // namespace pc::posix
