#include "pc/host/command_line.h"

#include <cstring>

namespace pc::host {

std::vector<uint8_t> command_tail_from_arguments(int argc, const char* const* argv) {
    std::vector<uint8_t> tail;
    for (int i = 1; i < argc; ++i) {
        tail.push_back(' ');
        tail.insert(tail.end(), argv[i], argv[i] + std::strlen(argv[i]));
    }
    if (tail.size() > command_tail_room)
        tail.resize(command_tail_room);
    return tail;
}

}  // namespace pc::host
