#pragma once
// What a standard handle (0 standard input, 1 standard output) is connected
// to: the console, a file, NUL, a printer. The kernel reports the device
// information word of function 4400h and hands writes of handle 1 here.

#include <cstdint>
#include <span>

#include "pc/base/io_error.h"

namespace pc::inline dos {

namespace device_info {
inline constexpr uint16_t ConsoleInput = 0x0001;   // character device: standard input
inline constexpr uint16_t ConsoleOutput = 0x0002;  // character device: standard output
inline constexpr uint16_t Null = 0x0004;
inline constexpr uint16_t Clock = 0x0008;
inline constexpr uint16_t Special = 0x0010;
inline constexpr uint16_t Binary = 0x0020;
inline constexpr uint16_t NotEof = 0x0040;
inline constexpr uint16_t CharacterDevice = 0x0080;
inline constexpr uint16_t DriveMask = 0x003F;  // disk files: the drive, 0 = A:

inline constexpr uint16_t console = CharacterDevice | NotEof | Special | ConsoleOutput | ConsoleInput;
inline constexpr uint16_t nul = CharacterDevice | NotEof | Null;
inline constexpr uint16_t printer = CharacterDevice | NotEof | Binary;
inline constexpr uint16_t serial = CharacterDevice | NotEof;
inline constexpr uint16_t disk_file(uint8_t drive) { return drive & DriveMask; }
}  // namespace device_info

class StdStream {
public:
    virtual ~StdStream() = default;
    virtual uint16_t device_info() const = 0;
    // The driver header's attribute word, for critical errors on a character device.
    virtual uint16_t driver_attribute() const { return 0x8000; }
    // Bytes written; a device error becomes a critical error in the kernel.
    virtual IoResult<uint32_t> write(std::span<const uint8_t> data) = 0;
};

}  // namespace pc::dos
