#pragma once
// The host's drives, A: to Z:, from the environment: DOSDRIVE_E=PATH maps
// drive E: to PATH (see pc/posix/medium_drive.h for what PATH may be on
// POSIX). Where no DOSDRIVE_ variable is set at all, the drive sections of
// the host's mtools configuration files map the drives instead. A letter
// without a mapping has no drive. Only the drive that the run works on is
// opened: a card mapped to another letter is not touched.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/dos/drive.h"
#include "pc/base/drive_count.h"
#include "pc/host/host_media.h"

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

using DriveNoticeSink = std::function<void(const DriveNotice&)>;

// Drive `drive` (0 = A:) from its mapping, if it has one, opened through
// the host's `media`; every other letter has no drive. `environment`:
// "NAME=value" strings. `later` hears the notices of what the run meets on
// the card, as it meets them.
DriveMap map_drive(const std::vector<std::string>& environment, int drive, HostMedia& media,
                   const DriveNoticeSink& later = {});

}  // namespace pc::host
