#include "pc/host/drive_map.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "pc/host/dosdrive_variables.h"
#include "pc/host/medium_drive.h"
#include "pc/host/mtools_config.h"

namespace pc::host {

namespace {

std::optional<std::string> read_text_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

MtoolsDrives mtools_drives(const std::vector<std::string>& environment, const std::string& system_config) {
    MtoolsDrives drives;
    for (const std::string& path : mtools_config_paths(environment, system_config)) {
        if (std::optional<std::string> text = read_text_file(path))
            merge_mtools_config(drives, parse_mtools_config(*text));
    }
    return drives;
}

std::string drive_prefix(int drive) { return std::string(1, static_cast<char>('A' + drive)) + ": "; }

// Descriptions are tried in order, as mtools does, until one has a medium.
void place_drive(DriveMap& map, int drive, const std::vector<MediumLocation>& alternatives, const DosClock& clock) {
    MediumDrive chosen;
    for (const MediumLocation& location : alternatives) {
        chosen = open_medium_drive(location, clock);
        if (chosen.present)
            break;
    }
    map.drives[drive] = std::move(chosen.drive);
    if (!chosen.notice.empty())
        map.notices.push_back({drive, drive_prefix(drive) + chosen.notice});
}

}  // namespace

DriveMap build_drive_map(const std::vector<std::string>& environment, int drive, const DriveMapOptions& options) {
    DriveMap map;
    if (std::optional<DriveLocations> locations = dosdrive_locations(environment)) {
        if ((*locations)[drive])
            place_drive(map, drive, {*(*locations)[drive]}, options.clock);
        return map;
    }
    const MtoolsDrives drives = mtools_drives(environment, options.system_config);
    if (!drives[drive].empty())
        place_drive(map, drive, drives[drive], options.clock);
    return map;
}

}  // namespace pc::host
