/*
 * Drops characters that are not letters or digits and capitalises the next one kept, so "no card
 * in E:" becomes "NoCardInE".
 */
#include "tests/support/case_name.h"

#include <cctype>

namespace support {

std::string case_name(std::string_view description) {
    std::string name;
    bool upper = true;
    for (const char ch : description) {
        // isalnum and toupper are undefined for a negative char.
        const unsigned char byte = static_cast<unsigned char>(ch);
        if (!std::isalnum(byte)) {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(byte)) : ch;
        upper = false;
    }
    return name;
}

}  // namespace support
