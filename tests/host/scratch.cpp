/*
 * Runs test commands through the shell, judging success by an exit status of 0, and checks paths
 * with lstat, so a dangling symlink counts as there.
 */
#include "scratch.h"

#include <sys/stat.h>

#include "tests/support/shell.h"

namespace pc::host::test {

bool exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

bool run(const std::string& command) { return support::shell(command + " >/dev/null").status == 0; }

std::optional<std::string> output_of(const std::string& command) {
    const support::ShellResult result = support::shell(command + " 2>/dev/null");
    if (result.status != 0)
        return std::nullopt;
    return result.output;
}

}  // namespace pc::host::test
