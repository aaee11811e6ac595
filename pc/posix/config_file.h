#pragma once
// A configuration file that the host reads, such as an mtools file: only a
// regular file of at most 1 MiB, read in bounded memory. A device, a pipe
// or a huge file named there is left alone, with a notice.

#include <cstddef>
#include <optional>
#include <string>

namespace pc::posix {

inline constexpr size_t config_file_limit = size_t{1} << 20;

struct ConfigFile {
    std::optional<std::string> text;  // none: missing, unreadable or refused
    std::string notice;               // why a file that is there was refused; empty otherwise
};

// `kind` names the file in the notice: "an mtools configuration file".
ConfigFile read_config_file(const std::string& path, const std::string& kind);

}  // namespace pc::posix
