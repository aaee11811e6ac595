/*
 * Carries out reads, writes, size changes and the close of one open file through its Win32 handle.
 * Reads and writes pass their own offset, so neither depends on where the call before it stopped.
 * The changing calls keep up the state that later calls use: the file's size, whether anything
 * changed, and the bytes written since the last flush. close() looks at the changed mark to decide
 * whether to stamp and flush, and it gives the handle up, so it must be the last call.
 */
#include "pc/windows/directory_file.h"

#include <algorithm>
#include <limits>

#include "pc/windows/win32_error_map.h"

namespace pc::windows {

namespace {

// A DOS file position is 32 bits: a file holds at most 4 GiB - 1 bytes.
constexpr uint64_t largest_file = std::numeric_limits<uint32_t>::max();

bool disk_full(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

IoError write_protected_medium() { return IoError::device_error(DeviceError::WriteProtected); }

// At most this much that the program wrote is held by the system and not
// yet on the card, so that the progress line tracks the card and the sync
// at the close is short.
constexpr uint64_t most_unflushed = 8 * 1024 * 1024;

// Splits the offset into the two 32-bit halves that Win32 takes: 0x100000005 gives Offset 5 and
// OffsetHigh 1.
OVERLAPPED at_offset(uint64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

}  // namespace

DirectoryFile::DirectoryFile(OwnedHandle handle, uint64_t size, State state, std::wstring directory)
    : handle_(std::move(handle)),
      size_(size),
      write_protected_(state == State::WriteProtected),
      modified_(state == State::Created),
      directory_(std::move(directory)) {}

// A larger file is reported as 4 GiB - 1; a bare cast would turn exactly 4 GiB into 0.
uint32_t DirectoryFile::size() const { return static_cast<uint32_t>(std::min(size_, largest_file)); }

IoResult<uint32_t> DirectoryFile::write(uint32_t offset, std::span<const uint8_t> data) {
    if (write_protected_)
        return unexpected(write_protected_medium());
    // A 32-bit offset cannot pass the limit, so this does not wrap. At offset 0xFFFFFFF0 there is
    // room for 15 bytes, and a write of 20 is cut to 15; at 0xFFFFFFFF nothing is written and 0 is
    // returned.
    const uint64_t room = largest_file - offset;
    const size_t length = static_cast<size_t>(std::min<uint64_t>(data.size(), room));
    // The flush comes before the write that would pass the limit: with 8,380,000 bytes waiting, a
    // write of 10,000 flushes first and counts from 0 again. If the flush fails, none of the new
    // data is written.
    if (unflushed_ + length > most_unflushed) {
        if (!FlushFileBuffers(handle_.get()))
            return unexpected(io_error_from_win32(GetLastError(), Win32Context::Write));
        unflushed_ = 0;
    }
    size_t done = 0;
    while (done < length) {
        OVERLAPPED position = at_offset(uint64_t{offset} + done);
        DWORD put = 0;
        const BOOL written =
            WriteFile(handle_.get(), data.data() + done, static_cast<DWORD>(length - done), &put, &position);
        done += put;
        modified_ = modified_ || put > 0;
        if (written && put > 0)
            continue;
        // Success without progress would loop for ever, so it ends the write short.
        if (written)
            break;
        if (disk_full(GetLastError())) {
            done += write_into_free_space(uint64_t{offset} + done, data.data() + done, length - done);
            break;
        }
        return unexpected(io_error_from_win32(GetLastError(), Win32Context::Write));
    }
    unflushed_ += done;
    // Only a write past the end grows the file: 10 bytes at offset 20 of a 100-byte file leave
    // 100, at offset 95 they make 105.
    size_ = std::max<uint64_t>(size_, uint64_t{offset} + done);
    return static_cast<uint32_t>(done);
}

size_t DirectoryFile::write_into_free_space(uint64_t offset, const uint8_t* data, size_t length) {
    ULARGE_INTEGER free_bytes{};
    // Only a count between 1 and length - 1 is worth a second try: 32768 bytes refused with 4096
    // free write 4096. The upper bound also keeps the write inside the caller's buffer. A return
    // of 0 leaves the caller with what its earlier rounds wrote.
    if (!GetDiskFreeSpaceExW(directory_.c_str(), &free_bytes, nullptr, nullptr) || free_bytes.QuadPart == 0 ||
        free_bytes.QuadPart >= length)
        return 0;
    OVERLAPPED position = at_offset(offset);
    DWORD put = 0;
    if (!WriteFile(handle_.get(), data, static_cast<DWORD>(free_bytes.QuadPart), &put, &position))
        return 0;
    modified_ = modified_ || put > 0;
    return put;
}

// Asks again after a short read until the buffer is full. The end of the file shows either as
// ERROR_HANDLE_EOF or as a success of 0 bytes; both return what was gathered, which is 0 when the
// read starts at the end.
IoResult<uint32_t> DirectoryFile::read(uint32_t offset, std::span<uint8_t> data) {
    size_t done = 0;
    while (done < data.size()) {
        OVERLAPPED position = at_offset(uint64_t{offset} + done);
        DWORD got = 0;
        if (!ReadFile(handle_.get(), data.data() + done, static_cast<DWORD>(data.size() - done), &got, &position)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            return unexpected(io_error_from_win32(GetLastError(), Win32Context::Read));
        }
        if (got == 0)
            break;
        done += got;
    }
    return static_cast<uint32_t>(done);
}

IoStatus DirectoryFile::set_size(uint32_t length) {
    if (write_protected_)
        return unexpected(write_protected_medium());
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = length;
    if (!SetFileInformationByHandle(handle_.get(), FileEndOfFileInfo, &end, sizeof end))
        return unexpected(io_error_from_win32(GetLastError(), Win32Context::Write));
    size_ = length;
    modified_ = true;
    return Done{};
}

IoStatus DirectoryFile::stamp_and_flush() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // The null pointers leave the creation and access times alone. The time is set before the
    // flush, so that the flush covers it too.
    if (!SetFileTime(handle_.get(), nullptr, nullptr, &now) || !FlushFileBuffers(handle_.get()))
        return unexpected(io_error_from_win32(GetLastError(), Win32Context::Write));
    return Done{};
}

IoStatus DirectoryFile::close() {
    IoStatus result = modified_ ? stamp_and_flush() : IoStatus(Done{});
    // The handle is closed even when the stamp or flush failed, and release() keeps the destructor
    // from closing it again. The first error is the one returned.
    if (!CloseHandle(handle_.release()) && result.ok())
        result = unexpected(io_error_from_win32(GetLastError(), Win32Context::Write));
    return result;
}

}  // namespace pc::windows
