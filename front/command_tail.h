#pragma once
// The command tail and the drive argument.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace front {

// The program's copy of the tail at PSP:81h: leading spaces dropped, cut at
// the first CR or NUL, "a" to "z" in upper case, everything else as it stands.
std::string read_command_tail(std::span<const uint8_t> psp_tail);

// "E:..." names drive E: the data file path "E:DATA.FIL". Anything else, or
// nothing, is no drive argument.
std::optional<std::string> data_file_path(const std::string& tail);

}  // namespace front
