#pragma once
// Device errors: what a driver reports when a request meets the hardware.
// The kernel turns them into critical errors (interrupt 24h); the codes are
// the ones DOS passes to the handler in the low byte of DI.

#include <cstdint>

namespace pc::inline base {

enum class DeviceError : uint8_t {
    WriteProtected = 0x00,
    UnknownUnit = 0x01,
    NotReady = 0x02,
    UnknownCommand = 0x03,
    CrcError = 0x04,
    BadRequestLength = 0x05,
    SeekError = 0x06,
    UnknownMedia = 0x07,
    SectorNotFound = 0x08,
    OutOfPaper = 0x09,
    WriteFault = 0x0A,
    ReadFault = 0x0B,
    GeneralFailure = 0x0C,
};

// What the kernel hands to the interrupt 24h handler.
struct CriticalError {
    DeviceError code = DeviceError::GeneralFailure;
    bool disk = true;             // AH bit 7 clear: an error on a disk drive
    bool writing = false;         // AH bit 0
    uint8_t drive = 0;            // AL, 0 = A:, for disk errors
    uint16_t device_attribute = 0;  // the character device's driver attribute word
};

// The handler's answer in AL: the two that the programs' handler gives.
enum class CriticalAction : uint8_t {
    Ignore = 0,
    Fail = 3,
};

}  // namespace pc::base
