#pragma once
// What the simulated PC's standard handles can be connected to besides the
// console (pc/text_screen.h).

#include <cstdint>
#include <span>
#include <string>

#include "pc/dos/std_stream.h"

namespace pc::sim {

// A file, NUL or a printer: the bytes are kept for the test to read.
class CapturingStream final : public StdStream {
public:
    CapturingStream(uint16_t info, uint16_t attribute) : info_(info), attribute_(attribute) {}
    uint16_t device_info() const override { return info_; }
    uint16_t driver_attribute() const override { return attribute_; }
    IoResult<uint32_t> write(std::span<const uint8_t> data) override;

    std::string bytes;
    bool keep = true;           // false for NUL
    bool out_of_paper = false;  // a printer that answers every write with that device error
    uint32_t room = UINT32_MAX; // a file on a disk that fills up

private:
    uint16_t info_;
    uint16_t attribute_;
};

}  // namespace pc::sim
