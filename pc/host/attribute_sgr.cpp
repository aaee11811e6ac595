#include "pc/host/attribute_sgr.h"

namespace pc::host {

namespace {

// The PC numbers its colours blue-green-red from bit 0; the terminal
// red-green-blue.
constexpr int terminal_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::string sgr_for_attribute(uint8_t attribute) {
    if (attribute == normal_attribute)
        return "\x1b[0m";
    const int foreground = terminal_colour[attribute & 0x07];
    const bool bright = (attribute & 0x08) != 0;
    const int background = terminal_colour[(attribute >> 4) & 0x07];
    std::string sgr = "\x1b[0;";
    sgr += std::to_string((bright ? 90 : 30) + foreground);
    sgr += ';';
    sgr += std::to_string(40 + background);
    if (attribute & 0x80)
        sgr += ";5";
    sgr += 'm';
    return sgr;
}

}  // namespace pc::host
