/*
 * Reads the drive mapping out of the environment, one lookup per drive letter, and keeps "no
 * variable set" apart from "set but empty".
 */
#include "pc/host/dosdrive_variables.h"

namespace pc::host {

std::optional<std::string_view> environment_value(const std::vector<std::string>& environment,
                                                  std::string_view name) {
    for (const std::string& entry : environment) {
        const std::string_view text = entry;
        // The size test keeps the look at the '=' in range. The value is a view into the entry, so
        // it must not outlive `environment`.
        if (text.size() > name.size() && text.substr(0, name.size()) == name && text[name.size()] == '=')
            return text.substr(name.size() + 1);
    }
    return std::nullopt;
}

std::optional<DriveLocations> dosdrive_locations(const std::vector<std::string>& environment) {
    DriveLocations locations;
    bool any = false;
    for (int drive = 0; drive < drive_count; ++drive) {
        const std::string name = std::string("DOSDRIVE_") + static_cast<char>('A' + drive);
        const std::optional<std::string_view> value = environment_value(environment, name);
        if (!value)
            continue;
        // Set before the empty check: DOSDRIVE_E= alone yields a table with no drives rather than
        // nothing, which keeps map_drive from turning to the mtools configuration.
        any = true;
        if (!value->empty())
            locations[drive] = MediumLocation{std::string(*value)};
    }
    if (!any)
        return std::nullopt;
    return locations;
}

}  // namespace pc::host
