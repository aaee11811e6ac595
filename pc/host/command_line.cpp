/*
 * Joins the program's arguments into a DOS command tail and reads a drive letter from the start of
 * such a tail.
 */
#include "pc/host/command_line.h"

#include <algorithm>
#include <cstring>

namespace pc::host {

std::vector<uint8_t> command_tail_from_arguments(int argc, const char* const* argv) {
    std::vector<uint8_t> tail;
    for (int i = 1; i < argc; ++i) {
        tail.push_back(' ');
        tail.insert(tail.end(), argv[i], argv[i] + std::strlen(argv[i]));
    }
    // The cut counts bytes and may fall inside an argument. Without arguments the tail is empty,
    // with no leading space either.
    if (tail.size() > command_tail_room)
        tail.resize(command_tail_room);
    return tail;
}

std::optional<int> drive_named_in(std::span<const uint8_t> tail) {
    const auto first = std::find_if(tail.begin(), tail.end(), [](uint8_t c) { return c != ' '; });
    // The length is tested first, so first[1] is read only where it exists; an empty or all-space
    // tail ends here.
    if (tail.end() - first < 2 || first[1] != ':')
        return std::nullopt;
    const uint8_t letter = first[0];
    if (letter >= 'A' && letter <= 'Z')
        return letter - 'A';
    if (letter >= 'a' && letter <= 'z')
        return letter - 'a';
    return std::nullopt;
}

}  // namespace pc::host
