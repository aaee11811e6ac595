#pragma once
// The console device as a standard handle: what DOS writes to it (direct
// console output, writes to handle 1) goes through the screen's teletype.

#include <cstdint>
#include <span>

#include "pc/bios/text_screen.h"
#include "pc/dos/std_stream.h"

namespace pc::inline dos {

class ConsoleDevice final : public StdStream {
public:
    explicit ConsoleDevice(TextScreen& screen) : screen_(screen) {}
    uint16_t device_info() const override { return device_info::console; }
    IoResult<uint32_t> write(std::span<const uint8_t> data) override;

private:
    TextScreen& screen_;
};

}  // namespace pc::dos
