#pragma once
// A drive letter that no DOSDRIVE_ variable maps: the system's drive of
// that letter, such as a card reader's E:, as a directory drive on its
// current directory (where a DOS program's "E:DATA.FIL" lands). A letter
// with no drive at all has none here, and the run meets it as "Device
// unavailable". A reader without a card is "not ready" at the first request.

#include <optional>

#include "pc/host/host_media.h"

namespace pc::windows {

// Nothing when the letter has no drive. `drive`: 0 = A:.
std::optional<host::MediumDrive> system_drive(int drive, const host::NoticeSink& later = {});

}  // namespace pc::windows
