#include "pc/posix/partition_devices.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <charconv>
#include <fstream>
#include <memory>
#include <optional>

namespace pc::posix {

namespace {

std::optional<std::string> first_line(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!std::getline(file, line))
        return std::nullopt;
    return line;
}

std::string device_number(dev_t device) {
    return std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

// The node in /dev of a partition that sysfs lists, if it is that partition.
std::optional<host::PartitionDevice> partition_node(const std::string& disk_directory, const std::string& name) {
    const std::string directory = disk_directory + "/" + name;
    const std::optional<std::string> start = first_line(directory + "/start");
    const std::optional<std::string> number = first_line(directory + "/dev");
    if (!start || !number || !first_line(directory + "/partition"))
        return std::nullopt;
    const std::string node = "/dev/" + name;
    struct stat status {};
    if (stat(node.c_str(), &status) != 0 || !S_ISBLK(status.st_mode) || device_number(status.st_rdev) != *number)
        return std::nullopt;
    host::PartitionDevice device{0, node};
    if (std::from_chars(start->data(), start->data() + start->size(), device.first_sector).ec != std::errc{})
        return std::nullopt;
    return device;
}

}  // namespace

std::vector<host::PartitionDevice> partition_devices(const std::string& disk) {
    std::vector<host::PartitionDevice> devices;
    struct stat status {};
    if (stat(disk.c_str(), &status) != 0 || !S_ISBLK(status.st_mode))
        return devices;
    const std::string directory = "/sys/dev/block/" + device_number(status.st_rdev);
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(directory.c_str()), closedir);
    if (!listing)
        return devices;
    while (const struct dirent* entry = readdir(listing.get())) {
        if (entry->d_name[0] == '.')
            continue;
        if (std::optional<host::PartitionDevice> device = partition_node(directory, entry->d_name))
            devices.push_back(std::move(*device));
    }
    return devices;
}

}  // namespace pc::posix
