#pragma once
// A card's image file through the Win32 file API, as the image device's
// host file (pc/host/host_file.h): read and written at offsets, made
// durable with FlushFileBuffers.
//
// One run per card at a time: the file is opened sharing reading only, so
// a second run that opens it for writing meets a sharing violation, and
// its whole length is locked with LockFileEx besides. A file with the
// read-only attribute is a write-protected card, even for a user whom the
// system would let write it, and so is one that may be opened for reading
// only (a write-protected medium).

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "pc/host/host_file.h"

namespace pc::windows {

struct CardFileOpening {
    std::unique_ptr<host::HostFile> file;  // empty when the open failed
    DWORD error = ERROR_SUCCESS;           // why: ERROR_SHARING_VIOLATION when another run holds it
};

CardFileOpening open_card_file(const std::wstring& path);

}  // namespace pc::windows
