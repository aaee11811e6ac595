/*
 * Decides where one drive letter's medium comes from and opens it. map_drive looks at the
 * DOSDRIVE_ variables first and goes to the mtools configuration only when none is set. Either way
 * the opened drive lands in the letter's slot, and the notices of the opening are gathered in the
 * same map.
 */
#include "pc/host/drive_map.h"

#include <optional>

#include "pc/host/dosdrive_variables.h"
#include "pc/host/mtools_drive.h"

namespace pc::host {

namespace {

std::string drive_prefix(int drive) { return std::string(1, static_cast<char>('A' + drive)) + ": "; }

// What the run meets on the card later is told through `later`.
NoticeSink later_notices(int drive, const DriveNoticeSink& later) {
    // An empty sink stays empty, since a wrapper around it would throw when called.
    if (!later)
        return {};
    // Both are captured by copy, so the wrapper may outlive the caller's sink.
    return [drive, later](const std::string& text) { later({drive, drive_prefix(drive) + text}); };
}

void place_dosdrive(DriveMap& map, int drive, const MediumLocation& location, HostMedia& media,
                    const DriveNoticeSink& later) {
    MediumDrive opened = media.open(location, Mapping::Dosdrive, later_notices(drive, later));
    map.drives[drive] = std::move(opened.drive);
    for (const std::string& notice : opened.notices)
        map.notices.push_back({drive, drive_prefix(drive) + notice});
}

void place_mtools_drive(DriveMap& map, int drive, const std::vector<std::string>& environment, HostMedia& media,
                        const DriveNoticeSink& later) {
    MtoolsConfiguration configuration = media.mtools_configuration(environment);
    // The configuration's own notices go in without the drive prefix, and before the check below,
    // so they are told even when the letter has no mapping.
    for (std::string& notice : configuration.notices)
        map.notices.push_back({drive, std::move(notice)});
    if (configuration.drives[drive].empty())
        return;
    MtoolsDriveOpening opened =
        open_mtools_drive(configuration.drives[drive], environment, media, later_notices(drive, later));
    map.drives[drive] = std::move(opened.drive);
    for (const std::string& notice : opened.notices)
        map.notices.push_back({drive, drive_prefix(drive) + notice});
}

}  // namespace

DriveMap map_drive(const std::vector<std::string>& environment, int drive, HostMedia& media,
                   const DriveNoticeSink& later) {
    DriveMap map;
    if (std::optional<DriveLocations> locations = dosdrive_locations(environment)) {
        // One DOSDRIVE_ variable rules out mtools for every letter: with only DOSDRIVE_E set,
        // asking for F: returns a map without a drive.
        if ((*locations)[drive])
            place_dosdrive(map, drive, *(*locations)[drive], media, later);
        return map;
    }
    place_mtools_drive(map, drive, environment, media, later);
    return map;
}

}  // namespace pc::host
