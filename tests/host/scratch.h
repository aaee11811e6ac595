#pragma once
// Shell commands for the host tests, and whether a path is there.

#include <optional>
#include <string>

namespace pc::host::test {

bool exists(const std::string& path);  // without following a symlink

// Runs a shell command, its output dropped; true when it exits with 0.
bool run(const std::string& command);

// Runs a shell command; its standard output, or nothing when it fails.
std::optional<std::string> output_of(const std::string& command);

}  // namespace pc::host::test
