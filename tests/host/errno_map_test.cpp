#include "pc/posix/errno_map.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "io_error_print.h"

namespace pc::host {
namespace {

using Context = ErrnoContext;

IoError dos(DosError code) { return IoError::dos(code); }
IoError dos(DosError code, DosError extended) { return IoError::dos(code, extended); }
IoError device(DeviceError code) { return IoError::device_error(code); }

struct ErrnoCase {
    int error;
    Context context;
    IoError expected;
};

const ErrnoCase errno_cases[] = {
    // Missing names: which one is missing decides.
    {ENOENT, Context::File, dos(DosError::FileNotFound)},
    {ENOENT, Context::Directory, dos(DosError::PathNotFound)},
    {ENOENT, Context::Root, device(DeviceError::NotReady)},
    {ENOENT, Context::Write, device(DeviceError::NotReady)},
    {ENOTDIR, Context::Directory, dos(DosError::PathNotFound)},
    {ENOTDIR, Context::File, dos(DosError::PathNotFound)},
    {ENOTDIR, Context::Root, device(DeviceError::NotReady)},
    {ENAMETOOLONG, Context::File, dos(DosError::PathNotFound)},
    // Refusals.
    {EACCES, Context::File, dos(DosError::AccessDenied)},
    {EPERM, Context::File, dos(DosError::AccessDenied)},
    {EISDIR, Context::File, dos(DosError::AccessDenied)},
    {ELOOP, Context::File, dos(DosError::AccessDenied)},
    {ELOOP, Context::Directory, dos(DosError::AccessDenied)},
    {EFBIG, Context::Write, dos(DosError::AccessDenied)},
    {EMFILE, Context::File, dos(DosError::TooManyOpenFiles)},
    {ENFILE, Context::File, dos(DosError::TooManyOpenFiles)},
    {EBUSY, Context::File, dos(DosError::AccessDenied, DosError::SharingViolation)},
    {ETXTBSY, Context::File, dos(DosError::AccessDenied, DosError::SharingViolation)},
    {EAGAIN, Context::Write, dos(DosError::AccessDenied, DosError::LockViolation)},
    {EWOULDBLOCK, Context::File, dos(DosError::AccessDenied, DosError::LockViolation)},
    // The medium.
    {EROFS, Context::File, device(DeviceError::WriteProtected)},
    {EROFS, Context::Write, device(DeviceError::WriteProtected)},
    {EIO, Context::Read, device(DeviceError::ReadFault)},
    {EIO, Context::Write, device(DeviceError::WriteFault)},
    {EIO, Context::File, device(DeviceError::GeneralFailure)},
    {EIO, Context::Root, device(DeviceError::GeneralFailure)},
    {ENOSPC, Context::File, dos(DosError::AccessDenied, DosError::CannotMakeDirectoryEntry)},
    {EDQUOT, Context::File, dos(DosError::AccessDenied, DosError::CannotMakeDirectoryEntry)},
    {ENOSPC, Context::Write, device(DeviceError::WriteFault)},
    {ENODEV, Context::File, device(DeviceError::NotReady)},
    {ENXIO, Context::Root, device(DeviceError::NotReady)},
    {ENOMEDIUM, Context::Read, device(DeviceError::NotReady)},
    {ESTALE, Context::Directory, device(DeviceError::NotReady)},
    {ENOTCONN, Context::Root, device(DeviceError::NotReady)},
    // Anything else: refused where a name was looked up, a failure on the medium otherwise.
    {EINVAL, Context::File, dos(DosError::AccessDenied)},
    {EINVAL, Context::Directory, dos(DosError::AccessDenied)},
    {ENOMEM, Context::Read, device(DeviceError::GeneralFailure)},
    {EOVERFLOW, Context::Write, device(DeviceError::GeneralFailure)},
};

TEST(ErrnoMap, MapsEachErrnoByContext) {
    for (const ErrnoCase& c : errno_cases) {
        SCOPED_TRACE(std::string(strerrorname_np(c.error)) + " in context " +
                     std::to_string(static_cast<int>(c.context)));
        EXPECT_EQ(io_error_from_errno(c.error, c.context), c.expected);
    }
}

}  // namespace
}  // namespace pc::host
