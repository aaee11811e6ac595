/*
 * Ties a losetup attachment to an object's lifetime: attach() creates it, the destructor detaches
 * it.
 */
#include "tests/support/loop_device.h"

#include "tests/support/shell.h"

namespace support {

std::unique_ptr<LoopDevice> LoopDevice::attach(const std::string& image) {
    const ShellResult attached = shell("losetup --find --show " + shell_quoted(image) + " 2>/dev/null");
    // losetup prints the device's path and a newline, which is cut off below.
    if (attached.status != 0 || attached.output.empty() || attached.output.back() != '\n')
        return nullptr;
    // make_unique cannot reach the private constructor.
    return std::unique_ptr<LoopDevice>(new LoopDevice(attached.output.substr(0, attached.output.size() - 1)));
}

LoopDevice::~LoopDevice() { shell("losetup -d " + shell_quoted(path)); }

}  // namespace support
