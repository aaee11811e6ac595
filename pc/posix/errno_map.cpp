#include "pc/posix/errno_map.h"

#include <cerrno>

namespace pc::posix {

namespace {

IoError not_found(ErrnoContext context) {
    switch (context) {
    case ErrnoContext::Root:
        return IoError::device_error(DeviceError::NotReady);
    case ErrnoContext::Directory:
        return IoError::dos(DosError::PathNotFound);
    case ErrnoContext::File:
        return IoError::dos(DosError::FileNotFound);
    case ErrnoContext::Read:
    case ErrnoContext::Write:
        break;
    }
    // An open file whose entry went away: the medium went with it.
    return IoError::device_error(DeviceError::NotReady);
}

IoError media_error(ErrnoContext context) {
    if (context == ErrnoContext::Read)
        return IoError::device_error(DeviceError::ReadFault);
    if (context == ErrnoContext::Write)
        return IoError::device_error(DeviceError::WriteFault);
    return IoError::device_error(DeviceError::GeneralFailure);
}

IoError no_room(ErrnoContext context) {
    // Creating a file on a full medium: DOS's "no room for a directory entry".
    if (context == ErrnoContext::File || context == ErrnoContext::Directory)
        return IoError::dos(DosError::AccessDenied, DosError::CannotMakeDirectoryEntry);
    // Data the host accepted and then could not store (a sync after delayed allocation).
    return IoError::device_error(DeviceError::WriteFault);
}

IoError unexpected_error(ErrnoContext context) {
    if (context == ErrnoContext::Directory || context == ErrnoContext::File)
        return IoError::dos(DosError::AccessDenied);
    return IoError::device_error(DeviceError::GeneralFailure);
}

}  // namespace

IoError io_error_from_errno(int error, ErrnoContext context) {
    switch (error) {
    case ENOENT:
        return not_found(context);
    case ENOTDIR:
        return context == ErrnoContext::Root ? IoError::device_error(DeviceError::NotReady)
                                             : IoError::dos(DosError::PathNotFound);
    case ENAMETOOLONG:
        return IoError::dos(DosError::PathNotFound);
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:  // a symlink met with O_NOFOLLOW: never followed
    case EFBIG:
        return IoError::dos(DosError::AccessDenied);
    case EMFILE:
    case ENFILE:
        return IoError::dos(DosError::TooManyOpenFiles);
    case EBUSY:
    case ETXTBSY:
        return IoError::dos(DosError::AccessDenied, DosError::SharingViolation);
    case EAGAIN:  // also EWOULDBLOCK: a lock held by another process
        return IoError::dos(DosError::AccessDenied, DosError::LockViolation);
    case EROFS:
        return IoError::device_error(DeviceError::WriteProtected);
    case EIO:
        return media_error(context);
    case ENOSPC:
    case EDQUOT:
        return no_room(context);
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
    case ESTALE:
    case ENOTCONN:  // a user-space file system whose server is gone
        return IoError::device_error(DeviceError::NotReady);
    default:
        return unexpected_error(context);
    }
}

}  // namespace pc::posix
