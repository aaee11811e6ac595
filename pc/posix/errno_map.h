#pragma once
// The host's errno as DOS reports it: a DOS error code, or a device error
// that becomes a critical error. One mapping for every host drive.

#include <cstdint>

#include "pc/base/io_error.h"

namespace pc::posix {

// Where the host call failed, for errno values whose DOS meaning depends on it.
enum class ErrnoContext : uint8_t {
    Root,       // the drive's root directory: a missing root is a vanished medium
    Directory,  // a directory on the way to the named file
    File,       // opening or creating the named file
    Read,       // reading an open file
    Write,      // writing, cutting or syncing an open file or the drive
};

// ENOSPC and EDQUOT in a write, and EPERM or EFBIG on a file system with no
// free block, are a full medium, which the write path turns into a short
// count before asking here.
IoError io_error_from_errno(int error, ErrnoContext context);

}  // namespace pc::posix
