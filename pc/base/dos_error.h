#pragma once
// DOS error codes as DOS returns them in AX with the carry set, and as
// function 59h reports the last one. Values are DOS's own.

#include <cstdint>
#include <string_view>

namespace pc::inline base {

enum class DosError : uint16_t {
    None = 0x00,
    InvalidFunction = 0x01,
    FileNotFound = 0x02,
    PathNotFound = 0x03,
    TooManyOpenFiles = 0x04,
    AccessDenied = 0x05,
    InvalidHandle = 0x06,
    InvalidAccessCode = 0x0C,
    InvalidDrive = 0x0F,
    NoMoreFiles = 0x12,
    WriteProtected = 0x13,
    UnknownUnit = 0x14,
    NotReady = 0x15,
    CrcError = 0x17,
    SeekError = 0x19,
    UnknownMedia = 0x1A,
    SectorNotFound = 0x1B,
    OutOfPaper = 0x1C,
    WriteFault = 0x1D,
    ReadFault = 0x1E,
    GeneralFailure = 0x1F,
    SharingViolation = 0x20,
    LockViolation = 0x21,
    FileExists = 0x50,
    CannotMakeDirectoryEntry = 0x52,
    FailOnInt24 = 0x53,
};

std::string_view dos_error_name(DosError code);

}  // namespace pc::base
