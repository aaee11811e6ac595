#pragma once
// Commands for the tests, run through the shell as a user would type them:
// the FAT tools (mkfs.fat, fsck.fat, mtools), tmux, mounts.

#include <string>
#include <vector>

namespace support {

struct ShellResult {
    int status = -1;     // the exit status; -1 when the command did not exit
    std::string output;  // standard output and standard error together
};

// Runs `command` with /bin/sh, with /usr/sbin and /sbin on the path and
// mtools told to take images as they are.
ShellResult shell(const std::string& command);

// `text` as one word for the shell.
std::string shell_quoted(const std::string& text);

// "NAME=value" variables as the shell's assignments: NAME='value' ...,
// each after a space.
std::string shell_assignments(const std::vector<std::string>& variables);

bool have_tool(const std::string& name);

}  // namespace support
