/*
 * Reads the PSP command tail into an upper-case string and builds the data file path from the
 * drive letter at its start.
 */
#include "front/command_tail.h"

namespace front {

std::string read_command_tail(std::span<const uint8_t> psp_tail) {
    std::string tail;
    size_t i = 0;
    while (i < psp_tail.size() && psp_tail[i] == ' ')
        ++i;
    for (; i < psp_tail.size(); ++i) {
        const uint8_t byte = psp_tail[i];
        if (byte == 0x0D || byte == 0x00)
            break;
        tail.push_back(static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte));
    }
    return tail;
}

std::optional<std::string> data_file_path(const std::string& tail) {
    // Text after the colon is ignored, so "E:XYZ" gives "E:DATA.FIL".
    if (tail.size() < 2 || tail[1] != ':')
        return std::nullopt;
    return std::string{tail[0], ':'} + "DATA.FIL";
}

}  // namespace front
