#pragma once
// A consistency check of a FAT volume, for tests: what a checker such as
// fsck.fat would want to repair. An empty list is a clean volume.

#include <string>
#include <vector>

#include "pc/base/sector_device.h"

namespace pc::tools {

// Cross-linked and lost clusters, broken chains, sizes that do not match
// their chains, FAT copies that differ, a wrong FSInfo free count.
std::vector<std::string> check_volume(SectorDevice& device);

}  // namespace pc::tools
