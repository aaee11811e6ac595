#pragma once
// The environment of "NAME=value" strings, and the drive mapping that a
// user writes there: DOSDRIVE_E=PATH maps drive E: to PATH. Letters A to Z,
// upper case in the name.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/base/drive_count.h"
#include "pc/host/medium_location.h"

namespace pc::host {

// The value of the first "NAME=" entry, as getenv answers; names are case-sensitive.
std::optional<std::string_view> environment_value(const std::vector<std::string>& environment,
                                                  std::string_view name);

using DriveLocations = std::array<std::optional<MediumLocation>, drive_count>;

// Nothing when no DOSDRIVE_ variable is set at all. A variable with an empty
// value is set and maps nothing: its letter has no drive.
std::optional<DriveLocations> dosdrive_locations(const std::vector<std::string>& environment);

}  // namespace pc::host
