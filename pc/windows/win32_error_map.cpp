#include "pc/windows/win32_error_map.h"

namespace pc::windows {

namespace {

// DOS's critical error codes, 13h plus the device error's own code.
constexpr DWORD first_critical_code = ERROR_WRITE_PROTECT;
constexpr DWORD last_critical_code = ERROR_GEN_FAILURE;

IoError not_found(Win32Context context) {
    switch (context) {
    case Win32Context::Directory:
        return IoError::dos(DosError::PathNotFound);
    case Win32Context::File:
        return IoError::dos(DosError::FileNotFound);
    case Win32Context::Root:
    case Win32Context::Read:
    case Win32Context::Write:
        break;
    }
    // The drive's directory, or an open file's entry, went away: the medium went with it.
    return IoError::device_error(DeviceError::NotReady);
}

IoError path_not_found(Win32Context context) {
    if (context == Win32Context::Directory || context == Win32Context::File)
        return IoError::dos(DosError::PathNotFound);
    return IoError::device_error(DeviceError::NotReady);
}

IoError media_error(Win32Context context) {
    if (context == Win32Context::Read)
        return IoError::device_error(DeviceError::ReadFault);
    if (context == Win32Context::Write)
        return IoError::device_error(DeviceError::WriteFault);
    return IoError::device_error(DeviceError::GeneralFailure);
}

IoError no_room(Win32Context context) {
    // Creating a file on a full medium: DOS's "no room for a directory entry".
    if (context == Win32Context::File || context == Win32Context::Directory)
        return IoError::dos(DosError::AccessDenied, DosError::CannotMakeDirectoryEntry);
    // Data the system accepted and then could not store (at the flush).
    return IoError::device_error(DeviceError::WriteFault);
}

IoError unexpected_error(Win32Context context) {
    if (context == Win32Context::Directory || context == Win32Context::File)
        return IoError::dos(DosError::AccessDenied);
    return IoError::device_error(DeviceError::GeneralFailure);
}

}  // namespace

IoError io_error_from_win32(DWORD error, Win32Context context) {
    if (error >= first_critical_code && error <= last_critical_code)
        return IoError::device_error(static_cast<DeviceError>(error - first_critical_code));
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return not_found(context);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:  // a file where a directory was named
        return path_not_found(context);
    case ERROR_TOO_MANY_OPEN_FILES:
        return IoError::dos(DosError::TooManyOpenFiles);
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_CANT_ACCESS_FILE:  // a reparse point that may not be followed
    case ERROR_CANT_RESOLVE_FILENAME:
        return IoError::dos(DosError::AccessDenied);
    case ERROR_SHARING_VIOLATION:
        return IoError::dos(DosError::AccessDenied, DosError::SharingViolation);
    case ERROR_LOCK_VIOLATION:
        return IoError::dos(DosError::AccessDenied, DosError::LockViolation);
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return no_room(context);
    case ERROR_IO_DEVICE:
        return media_error(context);
    case ERROR_INVALID_DRIVE:
    case ERROR_WRONG_DISK:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_FILE_INVALID:  // the volume was changed under the open file
    case ERROR_MEDIA_CHANGED:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_DEVICE_NOT_CONNECTED:
        return IoError::device_error(DeviceError::NotReady);
    default:
        return unexpected_error(context);
    }
}

SectorStatus sector_status_from_win32(DWORD error) {
    const IoError mapped = io_error_from_win32(error, Win32Context::Write);
    if (mapped.is_device() && mapped.device == DeviceError::WriteProtected)
        return SectorStatus::WriteProtected;
    if (mapped.is_device() && mapped.device == DeviceError::NotReady)
        return SectorStatus::NotReady;
    return SectorStatus::Error;
}

}  // namespace pc::windows
