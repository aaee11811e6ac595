#pragma once
// A path as one word of a command that a notice gives to type.

#include <string>

namespace pc::posix {

// The path itself where the shell would take it as it stands; otherwise
// in single quotes.
std::string shell_word(const std::string& path);

}  // namespace pc::posix
