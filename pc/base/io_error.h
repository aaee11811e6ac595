#pragma once
// How a request fails below the kernel: with a DOS error code (and the code
// that function 59h will report for it), or with a device error that the
// kernel turns into a critical error.

#include <cstdint>

#include "pc/base/device_error.h"
#include "pc/base/dos_error.h"
#include "pc/base/expected.h"

namespace pc::inline base {

struct IoError {
    enum class Kind : uint8_t { Dos, Device };

    Kind kind = Kind::Dos;
    DosError code = DosError::None;      // Kind::Dos: what the request returns
    DosError extended = DosError::None;  // what function 59h reports afterwards
    DeviceError device = DeviceError::GeneralFailure;  // Kind::Device

    static IoError dos(DosError code) { return {Kind::Dos, code, code, {}}; }
    static IoError dos(DosError code, DosError extended) { return {Kind::Dos, code, extended, {}}; }
    // DOS reports a critical error's extended code as 13h plus the device code.
    static IoError device_error(DeviceError device) {
        return {Kind::Device, DosError::None, static_cast<DosError>(0x13 + static_cast<uint8_t>(device)), device};
    }
    static IoError device_error(DeviceError device, DosError extended) {
        return {Kind::Device, DosError::None, extended, device};
    }
    bool is_device() const { return kind == Kind::Device; }
    bool operator==(const IoError&) const = default;
};

template <class T>
using IoResult = Expected<T, IoError>;
using IoStatus = Status<IoError>;

}  // namespace pc::base
