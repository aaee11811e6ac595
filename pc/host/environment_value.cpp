/*
 * Finds a variable by a linear scan in which the first match wins.
 */
#include "pc/host/environment_value.h"

namespace pc::host {

std::optional<std::string_view> environment_value(const std::vector<std::string>& environment,
                                                  std::string_view name) {
    for (const std::string& entry : environment) {
        const std::string_view text = entry;
        // PATHX=1 does not match PATH, because an X stands where the '=' must be; PATH= matches
        // and gives an empty value, not nothing.
        if (text.size() > name.size() && text.substr(0, name.size()) == name && text[name.size()] == '=')
            return text.substr(name.size() + 1);
    }
    return std::nullopt;
}

}  // namespace pc::host
