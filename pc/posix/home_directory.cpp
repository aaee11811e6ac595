/*
 * Finds home directories from the environment first, then from the password database by name, and
 * last by user id. A lookup that fails or finds no entry yields nullopt, on which home_directory()
 * moves on to its next source; the result of the last one stands.
 */
#include "pc/posix/home_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "pc/host/dosdrive_variables.h"

namespace pc::posix {

namespace {

std::optional<std::string> home_of(const passwd* entry) {
    if (!entry || !entry->pw_dir)
        return std::nullopt;
    // Copied because pw_dir points into the PasswordEntry's buffer, which the next lookup may
    // overwrite.
    return std::string(entry->pw_dir);
}

// getpwnam_r and getpwuid_r need a buffer for the entry's strings.
class PasswordEntry {
public:
    std::optional<std::string> by_name(const std::string& name) {
        passwd* found = nullptr;
        // An unknown name gives 0 with `found` null, left to home_of(); nonzero is an error, such
        // as ERANGE for an entry too big for the buffer.
        if (getpwnam_r(name.c_str(), &entry_, buffer_.data(), buffer_.size(), &found) != 0)
            return std::nullopt;
        return home_of(found);
    }
    std::optional<std::string> by_uid(uid_t uid) {
        passwd* found = nullptr;
        if (getpwuid_r(uid, &entry_, buffer_.data(), buffer_.size(), &found) != 0)
            return std::nullopt;
        return home_of(found);
    }

private:
    passwd entry_{};
    std::vector<char> buffer_ = std::vector<char>(16384);
};

}  // namespace

std::optional<std::string> home_directory(const std::vector<std::string>& environment) {
    if (const std::optional<std::string_view> home = host::environment_value(environment, "HOME"))
        return std::string(*home);
    PasswordEntry entries;
    if (const std::optional<std::string_view> logname = host::environment_value(environment, "LOGNAME"))
        if (std::optional<std::string> home = entries.by_name(std::string(*logname)))
            return home;
    if (const char* login = getlogin())
        if (std::optional<std::string> home = entries.by_name(login))
            return home;
    return entries.by_uid(geteuid());
}

std::optional<std::string> home_of_user(std::string_view name) { return PasswordEntry().by_name(std::string(name)); }

}  // namespace pc::posix
