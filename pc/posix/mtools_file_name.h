#pragma once
// The file name of an mtools drive as mtools makes it: a name with any of
// $*(){}[]\?`~ in it is handed to the shell ("echo NAME"), which expands
// "~/", "~user/", $VAR and ${VAR} and joins the words with single spaces.
// This program expands those itself and runs no shell: a name that needs
// more of the shell (a pattern, a command, quotes, a backslash) is not
// used, and the reason says so.

#include <string>
#include <string_view>
#include <vector>

#include "pc/host/mtools_config.h"

namespace pc::posix {

// `environment`: "NAME=value" strings, for the variables and HOME.
host::MtoolsFileName expand_mtools_file_name(std::string_view written, const std::vector<std::string>& environment);

}  // namespace pc::posix
