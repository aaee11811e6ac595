#pragma once
// Home directories as mtools finds them: the user's own for ~/.mtoolsrc and
// "~/" in a file name, another user's for "~name/".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::posix {

// $HOME when it is set, even empty; otherwise, from the password database,
// the home of $LOGNAME, of the login name, or of the effective user, the
// first that has an entry. `environment`: "NAME=value" strings.
std::optional<std::string> home_directory(const std::vector<std::string>& environment);

// The home of user `name` in the password database.
std::optional<std::string> home_of_user(std::string_view name);

}  // namespace pc::posix
