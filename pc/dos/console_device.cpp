/*
 * Sends each byte in order to the screen's teletype and reports all written.
 */
#include "pc/dos/console_device.h"

namespace pc::inline dos {

IoResult<uint32_t> ConsoleDevice::write(std::span<const uint8_t> data) {
    for (uint8_t ch : data)
        screen_.teletype(ch);
    return static_cast<uint32_t>(data.size());
}

}  // namespace pc::dos
