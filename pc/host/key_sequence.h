#pragma once
// What a terminal sends for one key: a byte, a UTF-8 character, or an
// escape sequence (cursor and function keys, Alt with a key).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace pc::host {

// The length of the key that `bytes` begins with, or none while more bytes
// are needed to complete it. A lone ESC stays incomplete: only the time
// that passes without a further byte tells it from a sequence.
std::optional<size_t> key_length(std::span<const uint8_t> bytes);

}  // namespace pc::host
