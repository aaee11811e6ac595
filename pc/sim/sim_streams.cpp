/*
 * Takes bytes up to the room left and returns that count, so a full disk shows as a short write,
 * not as an error.
 */
#include "pc/sim/sim_streams.h"

#include <algorithm>

namespace pc::sim {

IoResult<uint32_t> CapturingStream::write(std::span<const uint8_t> data) {
    if (out_of_paper)
        return unexpected(IoError::device_error(DeviceError::OutOfPaper));
    const uint32_t taken = std::min<uint32_t>(room, static_cast<uint32_t>(data.size()));
    if (keep)
        bytes.append(data.begin(), data.begin() + taken);
    if (room != UINT32_MAX)
        room -= taken;
    return taken;
}

}  // namespace pc::sim
