#include "pc/host/permission_notice.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace pc::host {

namespace {

std::string user_name() {
    const struct passwd* user = getpwuid(geteuid());
    return user ? user->pw_name : "uid " + std::to_string(geteuid());
}

// The group, other than root's, whose members may read and write `path`.
std::optional<std::string> group_that_may_use(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || status.st_gid == 0)
        return std::nullopt;
    if ((status.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return std::nullopt;
    const struct group* group = getgrgid(status.st_gid);
    if (!group)
        return std::nullopt;
    return std::string(group->gr_name);
}

std::string how_to_get_permission(const std::string& path) {
    const std::string user = user_name();
    if (const std::optional<std::string> group = group_that_may_use(path))
        return "run as root, or join the " + *group + " group (sudo usermod -aG " + *group + " " + user +
               ", then log in again)";
    return "run as root, or give this user permission to read and write it (chmod, chown)";
}

bool has_no_write_bit(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && (status.st_mode & 0222) == 0;
}

// EPERM here is an immutable file, which no user may write.
bool user_may_not_write(const std::string& path) {
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

}  // namespace

bool lacks_permission(int error) { return error == EACCES || error == EPERM; }

std::string no_permission_notice(const std::string& path) {
    return path + ": permission denied: this user (" + user_name() + ") may not open it; " +
           how_to_get_permission(path);
}

std::string read_only_notice(const std::string& path) {
    if (has_no_write_bit(path))
        return path + " is read-only: the card is write-protected (it has no write permission bit; chmod u+w " +
               path + " gives it one)";
    if (user_may_not_write(path))
        return path + ": this user (" + user_name() + ") may read it but not write it, so the card counts as " +
               "write-protected; " + how_to_get_permission(path);
    return path + " is read-only: the card is write-protected";
}

}  // namespace pc::host
