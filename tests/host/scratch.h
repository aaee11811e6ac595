#pragma once
// Host fixtures for the tests: a scratch directory, files in it, and small
// tmpfs mounts where the host lets the test mount (root).

#include <optional>
#include <string>

#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/tmpfs_mount.h"

namespace pc::host::test {

using support::ScratchDir;
using support::TmpfsMount;

void write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);
bool exists(const std::string& path);  // without following a symlink

// Runs a shell command, its output dropped; true when it exits with 0.
bool run(const std::string& command);

// Runs a shell command; its standard output, or nothing when it fails.
std::optional<std::string> output_of(const std::string& command);

inline std::string quoted(const std::string& path) { return support::shell_quoted(path); }

}  // namespace pc::host::test
