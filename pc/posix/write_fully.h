#pragma once
// Writes all of `data` to a descriptor: through interruptions, and on a
// non-blocking descriptor by waiting until it takes more. The bytes written;
// fewer when an error stopped it, with errno telling which.

#include <cstddef>
#include <cstdint>
#include <span>

namespace pc::host {

size_t write_fully(int fd, std::span<const uint8_t> data);

}  // namespace pc::host
