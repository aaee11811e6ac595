#pragma once
// The command tail as DOS would have passed the arguments: a space, then
// the arguments joined by single spaces, at most 126 bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc::host {

inline constexpr size_t command_tail_room = 126;

std::vector<uint8_t> command_tail_from_arguments(int argc, const char* const* argv);

}  // namespace pc::host
