#pragma once
// Host fixtures for the tests: a scratch directory, files in it, and small
// tmpfs mounts where the host lets the test mount (root).

#include <memory>
#include <optional>
#include <string>

#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace pc::host::test {

using support::ScratchDir;

void write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);
bool exists(const std::string& path);  // without following a symlink

// A tmpfs mounted on `directory` for the test's life; empty when mounting
// is not allowed here, and the test is then skipped.
class TmpfsMount {
public:
    static std::unique_ptr<TmpfsMount> mount(const std::string& directory, const std::string& options);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool remount_read_only();

private:
    explicit TmpfsMount(std::string directory) : directory_(std::move(directory)) {}
    std::string directory_;
};

// Runs a shell command, its output dropped; true when it exits with 0.
bool run(const std::string& command);

// Runs a shell command; its standard output, or nothing when it fails.
std::optional<std::string> output_of(const std::string& command);

inline std::string quoted(const std::string& path) { return support::shell_quoted(path); }

}  // namespace pc::host::test
