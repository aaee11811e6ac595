#include "pc/posix/card_mounts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "pc/posix/mount_table.h"
#include "pc/posix/sysfs.h"

namespace pc::posix {

namespace {

namespace fs = std::filesystem;

// The first line of a file of sysfs or /proc; empty when it cannot be read.
std::string first_line(const fs::path& path) { return sysfs_line(path).value_or(""); }

fs::path sysfs_of(dev_t device) { return block_device_directory(device); }

// A partition's disk, or the device itself.
dev_t whole_disk(dev_t device) {
    std::error_code error;
    if (!fs::exists(sysfs_of(device) / "partition", error))
        return device;
    return parse_device_number(first_line(sysfs_of(device) / ".." / "dev")).value_or(device);
}

bool same_disk(dev_t a, dev_t b) { return a == b || whole_disk(a) == b || whole_disk(b) == a; }

// Every name the card goes by: its path and, for an image, the loop
// devices over it; for a loop device, the image under it.
struct CardIdentity {
    std::vector<std::string> paths;  // with every symbolic link resolved
    std::vector<dev_t> devices;
};

std::string backing_file(const fs::path& block) {
    const std::string backing = first_line(block / "loop" / "backing_file");
    return backing.ends_with(" (deleted)") ? std::string() : backing;
}

std::vector<dev_t> loop_devices_over(const std::string& image) {
    std::vector<dev_t> devices;
    std::error_code error;
    for (const fs::directory_entry& block : fs::directory_iterator("/sys/block", error)) {
        if (backing_file(block.path()) != image)
            continue;
        if (const std::optional<dev_t> device = parse_device_number(first_line(block.path() / "dev")))
            devices.push_back(*device);
    }
    return devices;
}

std::optional<CardIdentity> identity_of(const std::string& path) {
    struct stat status {};
    std::error_code error;
    const std::string resolved = fs::canonical(path, error);
    if (error || ::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    if (!S_ISBLK(status.st_mode))
        return CardIdentity{{resolved}, loop_devices_over(resolved)};
    CardIdentity card{{resolved}, {status.st_rdev}};
    if (const std::string image = backing_file(sysfs_of(whole_disk(status.st_rdev))); !image.empty())
        card.paths.push_back(image);
    return card;
}

// Whether `named`, a mount's source or a file that a process has open,
// is the card. Only device nodes are looked up: a path elsewhere could lie
// on a FUSE file system that does not answer.
bool names_card(const std::string& named, const CardIdentity& card) {
    if (std::find(card.paths.begin(), card.paths.end(), named) != card.paths.end())
        return true;
    struct stat status {};
    if (!named.starts_with("/dev/") || ::stat(named.c_str(), &status) != 0 || !S_ISBLK(status.st_mode))
        return false;
    return std::any_of(card.devices.begin(), card.devices.end(),
                       [&](dev_t device) { return same_disk(device, status.st_rdev); });
}

bool fuse_mount(const Mount& mount) {
    return mount.type == "fuse" || mount.type == "fuseblk" || mount.type.starts_with("fuse.");
}

std::string unmount_command(const Mount& mount) {
    return (fuse_mount(mount) ? "fusermount -u " : "umount ") + mount.mount_point;
}

std::optional<std::string> mount_from(const std::vector<Mount>& mounts, const CardIdentity& card) {
    for (const Mount& mount : mounts) {
        if (mount.source.starts_with("/") && names_card(mount.source, card))
            return " is mounted at " + mount.mount_point + " (" + mount.type + "); unmount it first: " +
                   unmount_command(mount);
    }
    return std::nullopt;
}

// The files that process `process` has open, where this user may look.
std::vector<std::string> open_files(const fs::path& process) {
    std::vector<std::string> files;
    std::error_code error;
    for (const fs::directory_entry& fd : fs::directory_iterator(process / "fd", error)) {
        const fs::path target = fs::read_symlink(fd.path(), error);
        if (!error)
            files.push_back(target);
    }
    return files;
}

// The FUSE mount that a server process serves: the one whose mount point
// its command line names, as FUSE programs take it ("fusefat -o rw card.img
// mnt"). The server has left its working directory for "/", so a relative
// name fits the mount points that end with it; the mount is named only
// when one fits. Worked out from the text alone: looking up a mount point
// whose server does not answer would hang.
std::optional<Mount> mount_served_by(const std::vector<Mount>& mounts, const fs::path& process) {
    std::ifstream file(process / "cmdline");
    std::vector<fs::path> arguments;
    for (std::string argument; std::getline(file, argument, '\0');)
        if (!argument.empty())
            arguments.push_back(fs::path(argument).lexically_normal());
    const auto names = [&](const Mount& mount) {
        const std::string point = fs::path(mount.mount_point).lexically_normal();
        return std::any_of(arguments.begin(), arguments.end(), [&](const fs::path& argument) {
            return argument.is_absolute() ? argument == point : point.ends_with("/" + argument.string());
        });
    };
    std::optional<Mount> served;
    for (const Mount& mount : mounts) {
        if (!fuse_mount(mount) || !names(mount))
            continue;
        if (served)
            return std::nullopt;
        served = mount;
    }
    return served;
}

std::optional<std::string> fuse_server_of(const std::vector<Mount>& mounts, const CardIdentity& card) {
    std::error_code error;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename();
        if (!std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::vector<std::string> files = open_files(process.path());
        if (std::find(files.begin(), files.end(), "/dev/fuse") == files.end() ||
            std::none_of(files.begin(), files.end(), [&](const std::string& file) { return names_card(file, card); }))
            continue;
        const std::string name = first_line(process.path() / "comm");
        const std::optional<Mount> served = mount_served_by(mounts, process.path());
        return " is open in " + name + " (process " + pid + "), which serves a FUSE file system from it; unmount " +
               (served ? "it first: " + unmount_command(*served) : "that file system first, with fusermount -u");
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> card_mount(const std::string& path) {
    const std::optional<CardIdentity> card = identity_of(path);
    if (!card)
        return std::nullopt;
    const std::vector<Mount> mounts = mount_table();
    if (std::optional<std::string> mounted = mount_from(mounts, *card))
        return mounted;
    if (std::none_of(mounts.begin(), mounts.end(), fuse_mount))
        return std::nullopt;
    return fuse_server_of(mounts, *card);
}

}  // namespace pc::posix
