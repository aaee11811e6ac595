/*
 * Builds the notices for a card that cannot be opened or can only be read. The caller classifies a
 * failed open's errno with lacks_permission and fills CardPermission; the text then depends only
 * on that struct and the path. Both notices share one ladder of advice, which falls from joining a
 * group to asking the owner to chmod.
 */
#include "pc/host/permission_notice.h"

#include <cerrno>

namespace pc::host {

namespace {

std::string how_to_get_permission(const std::string& path, const CardPermission& permission) {
    // The group comes first even when an owner is known too. The chmod advice is left for last
    // because owner is empty when this user owns the card or is root, the two who may change its
    // mode.
    if (const std::optional<std::string>& group = permission.group)
        return "run as root, or join the " + *group + " group (as root: usermod -aG " + *group + " " +
               permission.user + ", then log in again)";
    if (const std::optional<std::string>& owner = permission.owner)
        return "run as root, or ask its owner (" + *owner + ") to give this user permission to read and write it";
    return "run as root, or give it the permission with chmod u+rw " + path;
}

}  // namespace

bool lacks_permission(int error) { return error == EACCES || error == EPERM; }

std::string no_permission_notice(const std::string& path, const CardPermission& permission) {
    return path + ": permission denied: this user (" + permission.user + ") may not open it; " +
           how_to_get_permission(path, permission);
}

std::string read_only_notice(const std::string& path, const CardPermission& permission) {
    // Tested before user_may_not_write, which may be set as well: with no write bit for anyone,
    // the advice to join a group would not help.
    if (permission.no_write_bit && permission.owner) {
        const std::string& owner = *permission.owner;
        return path + " is read-only: the card is write-protected (it has no write permission bit, which only " +
               (owner == "root" ? "root" : "its owner, " + owner + ", or root") +
               " may give it); run as root, or ask " + owner + " to give this user permission to write it";
    }
    if (permission.no_write_bit)
        return path + " is read-only: the card is write-protected (it has no write permission bit; chmod u+w " +
               path + " gives it one)";
    if (permission.user_may_not_write)
        return path + ": this user (" + permission.user + ") may read it but not write it, so the card counts as " +
               "write-protected; " + how_to_get_permission(path, permission);
    return path + " is read-only: the card is write-protected";
}

}  // namespace pc::host
