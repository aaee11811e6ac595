#pragma once
// How a DOS name finds its entry in a host directory: the host entry whose
// name, taken as an 8.3 name, is the DOS name. Host names that are no valid
// 8.3 name are invisible to DOS.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "pc/base/expected.h"

namespace pc::posix {

struct HostEntry {
    std::string name;    // the host's spelling, such as "data.fil"
    struct stat status;  // of the entry itself: a symlink is not followed
};

// Where several host names match ("DATA.FIL" and "data.fil"), the exact
// spelling wins, else the lowest name in byte order, so the choice is stable.
// Nothing when no entry matches; an errno when the directory cannot be read.
Expected<std::optional<HostEntry>, int> find_dos_entry(int directory_fd, std::string_view dos_name);

}  // namespace pc::posix
