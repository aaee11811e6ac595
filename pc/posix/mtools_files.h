#pragma once
// Which mtools configuration files this host has, and the drives they describe,
// read in mtools' order, later files overriding earlier ones:
// SYSTEM/mtools.conf, SYSTEM/default/mtools.conf and SYSTEM/mtools.conf
// again (or, when none of them is there, the old names SYSTEM/mtools and
// SYSTEM/default/mtools), then ~/.mtoolsrc and $MTOOLSRC. A line that
// mtools refuses stops mtools before any drive is used: then no file maps a
// drive here either.

#include <string>
#include <vector>

#include "pc/host/mtools_config.h"

namespace pc::posix {

// `system_directory` ("/etc") holds the system's files; the user's home
// comes from home_directory().
host::MtoolsConfiguration read_mtools_configuration(const std::vector<std::string>& environment,
                                                    const std::string& system_directory);

}  // namespace pc::posix
