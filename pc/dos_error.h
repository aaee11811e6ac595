#pragma once
// DOS error codes as DOS returns them in AX with the carry set, and the
// extended error of function 59h. Values are DOS's own.

#include <cstdint>
#include <string_view>

namespace pc {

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

// Error class, suggested action and locus of function 59h.
enum class ErrorClass : uint8_t {
    OutOfResource = 0x01,
    Authorization = 0x03,
    HardwareFailure = 0x04,
    SystemFailure = 0x05,
    ApplicationError = 0x07,
    NotFound = 0x08,
    BadFormat = 0x09,
    Locked = 0x0A,
    Media = 0x0B,
    AlreadyExists = 0x0C,
    Unknown = 0x0D,
};

enum class ErrorAction : uint8_t {
    Retry = 0x01,
    DelayRetry = 0x02,
    Reenter = 0x03,
    Abort = 0x04,
    Immediate = 0x05,
    Ignore = 0x06,
    UserIntervention = 0x07,
};

enum class ErrorLocus : uint8_t {
    Unknown = 0x01,
    Block = 0x02,
    Network = 0x03,
    Serial = 0x04,
    Memory = 0x05,
};

struct ExtendedError {
    DosError code = DosError::None;
    ErrorClass error_class = ErrorClass::Unknown;
    ErrorAction action = ErrorAction::Abort;
    ErrorLocus locus = ErrorLocus::Unknown;
    bool operator==(const ExtendedError&) const = default;
};

// The class, action and locus DOS pairs with a code, for the kernel's
// bookkeeping of the last error.
ExtendedError extended_error_for(DosError code);

std::string_view dos_error_name(DosError code);

}  // namespace pc
