#pragma once
// DOS's NUL device: it takes every byte and passes none on. The kernel puts
// it behind a standard handle that has nothing else, and the host behind
// one that is /dev/null.

#include "pc/dos/std_stream.h"

namespace pc::inline dos {

class NulDevice final : public StdStream {
public:
    uint16_t device_info() const override { return device_info::nul; }
    IoResult<uint32_t> write(std::span<const uint8_t> data) override { return static_cast<uint32_t>(data.size()); }
};

}  // namespace pc::dos
