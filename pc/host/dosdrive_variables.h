#pragma once
// The drive mapping that a user writes into the environment: DOSDRIVE_E=PATH
// maps drive E: to PATH. Letters A to Z, upper case in the name.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "pc/drive_count.h"
#include "pc/host/medium_location.h"

namespace pc::host {

using DriveLocations = std::array<std::optional<MediumLocation>, drive_count>;

// Nothing when no DOSDRIVE_ variable is set at all. A variable with an empty
// value is set and maps nothing: its letter has no drive.
std::optional<DriveLocations> dosdrive_locations(const std::vector<std::string>& environment);

}  // namespace pc::host
