/*
 * Makes the object only once the mount command has exited with 0, so a failed mount leaves the
 * destructor nothing to undo.
 */
#include "tests/support/command_mount.h"

#include "tests/support/shell.h"

namespace support {

std::unique_ptr<CommandMount> CommandMount::make(const std::string& command, std::string directory,
                                                 std::string unmount) {
    if (shell(command).status != 0)
        return nullptr;
    return std::unique_ptr<CommandMount>(new CommandMount(std::move(directory), std::move(unmount)));
}

CommandMount::~CommandMount() {
    if (mounted_)
        unmount();
}

int CommandMount::unmount() {
    // Cleared before the command runs, so the destructor does not try again even when this one
    // fails.
    mounted_ = false;
    return shell(unmount_ + " " + shell_quoted(directory_)).status;
}

}  // namespace support
