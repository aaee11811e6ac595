#pragma once
// The notices for a card that this user lacks the permission for: one it
// may not open at all, and one it may read but not write, which the run
// sees as write-protected. They say that it is a matter of permission and
// how to get it: as root, or through the group that may use the card (the
// disk group, for a card reader's devices), or by changing the permissions,
// which only the card's owner or root may do: anyone else is told to ask.

#include <optional>
#include <string>

namespace pc::host {

// What the host tells of this user and the card, for the notices.
struct CardPermission {
    std::string user;                  // the user's name, or "uid N"
    std::optional<std::string> group;  // the group, other than root's, whose members may read and write the card
    std::optional<std::string> owner;  // the card's owner, when this user is neither it nor root
    bool no_write_bit = false;         // no write permission bit at all, for owner, group or others
    bool user_may_not_write = false;   // the permissions let this user read the card but not write it
};

// Whether a failed open's errno is a permission that this user lacks.
bool lacks_permission(int error);

// "/dev/sdb1: this user (nobody) may not open it: run as root, or ..."
std::string no_permission_notice(const std::string& path, const CardPermission& permission);

// Why a card that opened for reading only is write-protected: no write
// permission bit at all, a user without write permission, or a read-only
// medium (a read-only mount, a locked card).
std::string read_only_notice(const std::string& path, const CardPermission& permission);

}  // namespace pc::host
