#pragma once
// A test case's name from its description: "a missing path" becomes
// "AMissingPath", as GoogleTest wants parameterised names.

#include <string>
#include <string_view>

namespace support {

std::string case_name(std::string_view description);

}  // namespace support
