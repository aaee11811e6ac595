#include "pc/host/drive_map.h"

#include <optional>

#include "pc/host/config_file.h"
#include "pc/host/dosdrive_variables.h"
#include "pc/host/medium_drive.h"
#include "pc/host/mtools_config.h"

namespace pc::host {

namespace {

struct MtoolsConfiguration {
    MtoolsDrives drives;
    std::vector<std::string> notices;  // files that were refused
};

MtoolsConfiguration mtools_configuration(const std::vector<std::string>& environment,
                                         const std::string& system_config) {
    MtoolsConfiguration configuration;
    for (const std::string& path : mtools_config_paths(environment, system_config)) {
        ConfigFile file = read_config_file(path, "an mtools configuration file");
        if (file.text)
            merge_mtools_config(configuration.drives, parse_mtools_config(*file.text));
        if (!file.notice.empty())
            configuration.notices.push_back(std::move(file.notice));
    }
    return configuration;
}

std::string drive_prefix(int drive) { return std::string(1, static_cast<char>('A' + drive)) + ": "; }

// Descriptions are tried in order, as mtools does, until one has a medium.
void place_drive(DriveMap& map, int drive, const std::vector<MediumLocation>& alternatives,
                 const DriveMapOptions& options) {
    NoticeSink later;
    if (options.later)
        later = [drive, tell = options.later](const std::string& text) { tell({drive, drive_prefix(drive) + text}); };
    MediumDrive chosen;
    for (const MediumLocation& location : alternatives) {
        chosen = open_medium_drive(location, options.clock, later);
        if (chosen.present)
            break;
    }
    map.drives[drive] = std::move(chosen.drive);
    for (const std::string& notice : chosen.notices)
        map.notices.push_back({drive, drive_prefix(drive) + notice});
}

}  // namespace

DriveMap build_drive_map(const std::vector<std::string>& environment, int drive, const DriveMapOptions& options) {
    DriveMap map;
    if (std::optional<DriveLocations> locations = dosdrive_locations(environment)) {
        if ((*locations)[drive])
            place_drive(map, drive, {*(*locations)[drive]}, options);
        return map;
    }
    MtoolsConfiguration configuration = mtools_configuration(environment, options.system_config);
    for (std::string& notice : configuration.notices)
        map.notices.push_back({drive, std::move(notice)});
    if (!configuration.drives[drive].empty())
        place_drive(map, drive, configuration.drives[drive], options);
    return map;
}

}  // namespace pc::host
