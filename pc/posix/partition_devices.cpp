/*
 * Lists the partitions of a whole disk with their first sectors and device nodes.
 * partition_devices finds the disk's sysfs directory by its device number, and partition_node
 * tries each entry in it, dropping those that are no partition or whose node in /dev does not
 * match.
 */
#include "pc/posix/partition_devices.h"

#include <dirent.h>
#include <sys/stat.h>

#include <charconv>
#include <memory>
#include <optional>

#include "pc/posix/sysfs.h"

namespace pc::posix {

namespace {

// The node in /dev of a partition that sysfs lists, if it is that partition.
std::optional<host::PartitionDevice> partition_node(const std::string& disk_directory, const std::string& name) {
    const std::string directory = disk_directory + "/" + name;
    const std::optional<std::string> start = sysfs_line(directory + "/start");
    const std::optional<std::string> number = sysfs_line(directory + "/dev");
    // The directory also holds entries such as "queue", which lack these files and are passed
    // over.
    if (!start || !number || !sysfs_line(directory + "/partition"))
        return std::nullopt;
    const std::string node = "/dev/" + name;
    struct stat status {};
    // A matching name is not proof: the node must be a block device with the very number that
    // sysfs gives.
    if (stat(node.c_str(), &status) != 0 || !S_ISBLK(status.st_mode) || parse_device_number(*number) != status.st_rdev)
        return std::nullopt;
    // The 0 is a placeholder that the start value overwrites, 2048 for instance.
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
    // Going by number, a link to the disk finds the same directory as its usual name.
    const std::string directory = block_device_directory(status.st_rdev);
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(directory.c_str()), closedir);
    if (!listing)
        return devices;
    while (const struct dirent* entry = readdir(listing.get())) {
        if (entry->d_name[0] == '.')
            continue;
        if (std::optional<host::PartitionDevice> device = partition_node(directory, entry->d_name))
            devices.push_back(std::move(*device));
    }
    // The order is that of readdir, not of the sectors.
    return devices;
}

}  // namespace pc::posix
