#include "tests/reliability/tail_rules.h"

namespace reliability {

TailOutcome expected_for_tail(const std::string& tail) {
    std::string copy;
    size_t i = 0;
    while (i < tail.size() && tail[i] == ' ')
        ++i;
    for (; i < tail.size() && tail[i] != '\r' && tail[i] != '\0'; ++i)
        copy.push_back(tail[i] >= 'a' && tail[i] <= 'z' ? static_cast<char>(tail[i] - 'a' + 'A') : tail[i]);
    if (copy.size() < 2 || copy[1] != ':')
        return {true, 0, 0};
    const auto drive_number = static_cast<uint8_t>(static_cast<uint8_t>(copy[0]) - 0x40);
    // Drive number 0 asks for the default drive's directory; the path with
    // "@:" in front then names no drive DOS knows.
    if (drive_number == 0)
        return {false, 0, 76};
    if (copy[0] == 'C' || copy[0] == 'E')
        return {false, copy[0], 0};
    return {false, 0, 68};
}

}  // namespace reliability
