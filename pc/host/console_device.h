#pragma once
// Standard output at the console: what DOS writes to it (direct console
// output, writes to handle 1) goes through the teletype of the text screen.

#include "pc/std_stream.h"
#include "pc/text_screen.h"

namespace pc::host {

class ConsoleDevice final : public StdStream {
public:
    explicit ConsoleDevice(TextScreen& screen) : screen_(screen) {}
    uint16_t device_info() const override { return device_info::console; }
    IoResult<uint32_t> write(std::span<const uint8_t> data) override;

private:
    TextScreen& screen_;
};

}  // namespace pc::host
