#pragma once
// The host's drives, A: to Z:, from the environment: DOSDRIVE_E=PATH maps
// drive E: to PATH (see medium_drive.h for what PATH may be). Where no
// DOSDRIVE_ variable is set at all, the drive sections of the mtools
// configuration files map the drives instead. A letter without a mapping
// has no drive. Only the drive that the run works on is opened: a card
// mapped to another letter is not touched.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/dos_clock.h"
#include "pc/drive.h"
#include "pc/drive_count.h"

namespace pc::host {

struct DriveNotice {
    int drive = 0;     // 0 = A:
    std::string text;  // "E: /dev/sdb1 is in use by the system (mounted?); unmount it first"
    bool operator==(const DriveNotice&) const = default;
};

struct DriveMap {
    std::array<std::unique_ptr<Drive>, drive_count> drives;  // empty: no such drive
    std::vector<DriveNotice> notices;               // what the user should be told, by drive
};

struct DriveMapOptions {
    std::string system_directory = "/etc";  // of the system's mtools files
    DosClock clock = host_local_time;  // for FAT drives' directory entries
    // Hears the notices of what the run meets on the card later, as it meets them.
    std::function<void(const DriveNotice&)> later;
};

// Drive `drive` (0 = A:) from its mapping, if it has one; every other letter
// has no drive. `environment`: "NAME=value" strings; HOME and MTOOLSRC name
// the user's mtools files (mtools_configuration.h), whose file names may
// use the environment's variables.
DriveMap build_drive_map(const std::vector<std::string>& environment, int drive,
                         const DriveMapOptions& options = {});

}  // namespace pc::host
