#include "tests/support/case_name.h"

#include <cctype>

namespace support {

std::string test_name_of(std::string_view text) {
    std::string name;
    bool word_begins = true;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (!std::isalnum(byte) && ch != '_') {
            word_begins = true;
            continue;
        }
        name += word_begins ? static_cast<char>(std::toupper(byte)) : ch;
        word_begins = false;
    }
    return name;
}

}  // namespace support
