#include "pc/host/drive_map.h"

#include <optional>

#include "pc/host/dosdrive_variables.h"
#include "pc/host/medium_drive.h"
#include "pc/host/mtools_configuration.h"
#include "pc/host/mtools_drive.h"

namespace pc::host {

namespace {

std::string drive_prefix(int drive) { return std::string(1, static_cast<char>('A' + drive)) + ": "; }

// What the run meets on the card later is told through `options.later`.
NoticeSink later_notices(int drive, const DriveMapOptions& options) {
    if (!options.later)
        return {};
    return [drive, tell = options.later](const std::string& text) { tell({drive, drive_prefix(drive) + text}); };
}

void place_dosdrive(DriveMap& map, int drive, const MediumLocation& location, const DriveMapOptions& options) {
    MediumDrive opened = open_medium_drive(location, Mapping::Dosdrive, options.clock, later_notices(drive, options));
    map.drives[drive] = std::move(opened.drive);
    for (const std::string& notice : opened.notices)
        map.notices.push_back({drive, drive_prefix(drive) + notice});
}

void place_mtools_drive(DriveMap& map, int drive, const std::vector<std::string>& environment,
                        const DriveMapOptions& options) {
    MtoolsConfiguration configuration = read_mtools_configuration(environment, options.system_directory);
    for (std::string& notice : configuration.notices)
        map.notices.push_back({drive, std::move(notice)});
    if (configuration.drives[drive].empty())
        return;
    MtoolsDriveOpening opened =
        open_mtools_drive(configuration.drives[drive], environment, options.clock, later_notices(drive, options));
    map.drives[drive] = std::move(opened.drive);
    for (const std::string& notice : opened.notices)
        map.notices.push_back({drive, drive_prefix(drive) + notice});
}

}  // namespace

DriveMap build_drive_map(const std::vector<std::string>& environment, int drive, const DriveMapOptions& options) {
    DriveMap map;
    if (std::optional<DriveLocations> locations = dosdrive_locations(environment)) {
        if ((*locations)[drive])
            place_dosdrive(map, drive, *(*locations)[drive], options);
        return map;
    }
    place_mtools_drive(map, drive, environment, options);
    return map;
}

}  // namespace pc::host
