#pragma once
// The command tail as DOS would have passed the arguments: a space, then
// the arguments joined by single spaces, at most 126 bytes; and the drive
// that it names.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pc::host {

inline constexpr size_t command_tail_room = 126;

std::vector<uint8_t> command_tail_from_arguments(int argc, const char* const* argv);

// The drive (0 = A:) of a tail that begins, after any spaces, with a letter
// and a colon ("E:", "e:..."), as the programs read their drive argument;
// nothing for any other tail.
std::optional<int> drive_named_in(std::span<const uint8_t> tail);

}  // namespace pc::host
