#pragma once
// The statement address that a failure report shows: "SSSS:OOOO", four
// upper-case hexadecimal digits on each side of the colon.

#include <string>

namespace report {

inline bool is_address(const std::string& text) {
    if (text.size() != 9)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hex_digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (i == 4 ? c != ':' : !hex_digit)
            return false;
    }
    return true;
}

// The address after the first " at address " in `text`, or "<no address>"
// when none of the right form stands there.
inline std::string address_in(const std::string& text) {
    const std::string key = " at address ";
    const size_t at = text.find(key);
    const std::string address = at == std::string::npos ? "" : text.substr(at + key.size(), 9);
    return is_address(address) ? address : "<no address>";
}

}  // namespace report
