#pragma once
// A library of the tests preloaded into a built program (LD_PRELOAD).

#include <string>
#include <vector>

namespace support {

// "NAME=value" strings that preload `library` into the program.
std::vector<std::string> preload_environment(const std::string& library);

// The path as the program's /proc/self/fd shows it once it has it open.
std::string canonical_path(const std::string& path);

}  // namespace support
