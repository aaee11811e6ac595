#pragma once
// What the kernel's sysfs tells of block devices: the first line of one of
// its files, a device number as it writes one ("8:17"), and the directory
// of a block device by its number.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace pc::posix {

// None when the file cannot be read.
std::optional<std::string> sysfs_line(const std::string& path);

std::optional<dev_t> parse_device_number(std::string_view text);

// "/sys/dev/block/8:17".
std::string block_device_directory(dev_t device);

}  // namespace pc::posix
