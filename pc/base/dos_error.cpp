/*
 * Gives a DOS error code a short English text through one switch; the views point at string
 * literals, so they stay valid for the whole run.
 */
#include "pc/base/dos_error.h"

namespace pc::inline base {

std::string_view dos_error_name(DosError code) {
    // There is no default label, so a compiler that warns of unhandled enumerators can point out a
    // code added to DosError without a text.
    switch (code) {
    case DosError::None: return "ok";
    case DosError::InvalidFunction: return "invalid function";
    case DosError::FileNotFound: return "file not found";
    case DosError::PathNotFound: return "path not found";
    case DosError::TooManyOpenFiles: return "too many open files";
    case DosError::AccessDenied: return "access denied";
    case DosError::InvalidHandle: return "invalid handle";
    case DosError::InvalidAccessCode: return "invalid access code";
    case DosError::InvalidDrive: return "invalid drive";
    case DosError::NoMoreFiles: return "no more files";
    case DosError::WriteProtected: return "write protected";
    case DosError::UnknownUnit: return "unknown unit";
    case DosError::NotReady: return "not ready";
    case DosError::CrcError: return "CRC error";
    case DosError::SeekError: return "seek error";
    case DosError::UnknownMedia: return "unknown media";
    case DosError::SectorNotFound: return "sector not found";
    case DosError::OutOfPaper: return "out of paper";
    case DosError::WriteFault: return "write fault";
    case DosError::ReadFault: return "read fault";
    case DosError::GeneralFailure: return "general failure";
    case DosError::SharingViolation: return "sharing violation";
    case DosError::LockViolation: return "lock violation";
    case DosError::FileExists: return "file exists";
    case DosError::CannotMakeDirectoryEntry: return "cannot make directory entry";
    case DosError::FailOnInt24: return "fail on INT 24";
    }
    // Reached by values that are no enumerator: IoError::device_error adds 13h to the device code,
    // so UnknownCommand (03h) gives 16h and BadRequestLength (05h) gives 18h, neither of which
    // DosError names.
    return "unknown error";
}

}  // namespace pc::base
