#pragma once
// Win32's error codes as DOS reports them. Below 89 they are DOS's own
// codes, so most pass through: 19 to 31 (write-protected, not ready, CRC,
// sector not found, write fault, general failure...) are the device errors
// of a critical error, the others DOS error codes. One mapping for every
// drive of this face.

#include <windows.h>

#include <cstdint>

#include "pc/base/io_error.h"
#include "pc/base/sector_device.h"

namespace pc::windows {

// Where the Win32 call failed, for codes whose DOS meaning depends on it.
enum class Win32Context : uint8_t {
    Root,       // the drive's directory: a missing one is a vanished medium
    Directory,  // a directory on the way to the named file
    File,       // opening or creating the named file
    Read,       // reading an open file
    Write,      // writing, cutting or flushing an open file or the drive
};

// ERROR_DISK_FULL and ERROR_HANDLE_DISK_FULL in a write are a full medium,
// which the write path turns into a short count before asking here.
IoError io_error_from_win32(DWORD error, Win32Context context);

// The same for a card image's sector reads and writes.
SectorStatus sector_status_from_win32(DWORD error);

}  // namespace pc::windows
