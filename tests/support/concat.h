#pragma once
// Texts joined by appending. GCC 12 at -O3 warns (-Wrestrict, wrongly)
// inside libstdc++ when a literal is added to a temporary string, as in
// "F" + std::to_string(i); the tests join such texts with this instead.

#include <string>
#include <string_view>

namespace support {

template <class... Parts>
std::string concat(const Parts&... parts) {
    std::string text;
    (text.append(std::string_view(parts)), ...);
    return text;
}

}  // namespace support
