#pragma once
// The notice for a drive letter that no card is mapped to, which the run
// meets as "Device unavailable": how to map it, and what stood in the way
// (an empty DOSDRIVE_E, a lower-case DOSDRIVE_e, cards mapped to other
// letters, neither a variable nor an mtools drive).

#include <string>
#include <vector>

namespace pc::host {

// `drive`: 0 = A:; `program`: the command whose manual page tells more.
std::string unmapped_drive_notice(const std::vector<std::string>& environment, int drive,
                                  const std::string& program);

}  // namespace pc::host
