/*
 * Mounts a tmpfs or attaches a loop device through shell commands, giving a null pointer when the
 * command fails and an object whose destructor undoes the work when it succeeds.
 */
#include "tests/e2e/host_media.h"

#include "tests/support/shell.h"

namespace e2e {

using support::shell;
using support::shell_quoted;

std::unique_ptr<TmpfsMount> TmpfsMount::mount(const std::string& directory, const std::string& size) {
    if (shell("mount -t tmpfs -o size=" + size + " tmpfs " + shell_quoted(directory) + " 2>&1").status != 0)
        return nullptr;
    return std::unique_ptr<TmpfsMount>(new TmpfsMount(directory));
}

// With -l the mount leaves the directory tree at once, even while something still uses it.
TmpfsMount::~TmpfsMount() { (void)shell("umount -l " + shell_quoted(directory_)); }

std::unique_ptr<LoopDevice> LoopDevice::attach(const std::string& image) {
    const support::ShellResult attached = shell("losetup --find --show " + shell_quoted(image) + " 2>/dev/null");
    if (attached.status != 0 || attached.output.empty())
        return nullptr;
    std::string path = attached.output;
    // losetup ends the device's path with a newline, which would otherwise become part of the
    // name.
    path.erase(path.find_last_not_of('\n') + 1);
    return std::unique_ptr<LoopDevice>(new LoopDevice(path));
}

LoopDevice::~LoopDevice() { (void)shell("losetup -d " + shell_quoted(path_)); }

}  // namespace e2e
