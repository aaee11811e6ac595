#pragma once
// Looking up a variable in an environment of "NAME=value" strings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::host {

// The value of the first "NAME=" entry, as getenv answers; names are case-sensitive.
std::optional<std::string_view> environment_value(const std::vector<std::string>& environment,
                                                  std::string_view name);

}  // namespace pc::host
