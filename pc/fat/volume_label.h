#pragma once
// The volume label of a FAT volume: the entry of the root directory that
// carries the volume-label attribute (not a long-name piece), as DOS reads it.

#include <optional>
#include <string>

#include "pc/fat/volume.h"

namespace pc::fat {

// Its 11 bytes without the trailing spaces; nothing when the root has none.
IoResult<std::optional<std::string>> volume_label(Volume& volume);

}  // namespace pc::fat
