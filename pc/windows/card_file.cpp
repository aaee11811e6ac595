/*
 * Opens a card's image for one run at a time and serves reads and writes at byte offsets in it.
 * open_card_file settles whether the card is read-only, takes the lock, and hands the open handle
 * to a CardFile. Win32 errors leave CardFile as sector statuses, but leave open_card_file as raw
 * codes.
 */
#include "pc/windows/card_file.h"

#include <algorithm>

#include "pc/windows/owned_handle.h"
#include "pc/windows/win32_error_map.h"

namespace pc::windows {

namespace {

// Win32 counts a transfer in a DWORD, so a longer span goes in steps of at most 1 GiB.
constexpr size_t largest_transfer = 1u << 30;

// Splits the offset into halves: 5 GiB (0x140000000) gives Offset 0x40000000 and OffsetHigh 1. The
// file is opened without FILE_FLAG_OVERLAPPED, so calls given this position still wait for their
// end.
OVERLAPPED at_offset(uint64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

class CardFile final : public host::HostFile {
public:
    CardFile(OwnedHandle handle, uint64_t size, bool read_only)
        : handle_(std::move(handle)), size_(size), read_only_(read_only) {}

    uint64_t size() const override { return size_; }
    bool read_only() const override { return read_only_; }

    SectorStatus read_at(uint64_t offset, std::span<uint8_t> data) override {
        size_t done = 0;
        while (done < data.size()) {
            OVERLAPPED position = at_offset(offset + done);
            const DWORD asked = static_cast<DWORD>(std::min(data.size() - done, largest_transfer));
            DWORD got = 0;
            if (!ReadFile(handle_.get(), data.data() + done, asked, &got, &position)) {
                const DWORD error = GetLastError();
                return error == ERROR_HANDLE_EOF ? SectorStatus::Error : read_status(error);
            }
            if (got == 0)
                return SectorStatus::Error;  // the image shrank under us
            done += got;
        }
        return SectorStatus::Ok;
    }

    SectorStatus write_at(uint64_t offset, std::span<const uint8_t> data) override {
        size_t done = 0;
        while (done < data.size()) {
            OVERLAPPED position = at_offset(offset + done);
            const DWORD asked = static_cast<DWORD>(std::min(data.size() - done, largest_transfer));
            DWORD put = 0;
            if (!WriteFile(handle_.get(), data.data() + done, asked, &put, &position))
                return sector_status_from_win32(GetLastError());
            // Without this, a write that makes no progress would be repeated for ever.
            if (put == 0)
                return SectorStatus::Error;
            done += put;
        }
        return SectorStatus::Ok;
    }

    SectorStatus sync() override {
        if (!FlushFileBuffers(handle_.get()))
            return sector_status_from_win32(GetLastError());
        return SectorStatus::Ok;
    }

private:
    // A read passes on NotReady alone; whatever else the mapping gives comes out as Error.
    static SectorStatus read_status(DWORD error) {
        const SectorStatus status = sector_status_from_win32(error);
        return status == SectorStatus::NotReady ? status : SectorStatus::Error;
    }

    OwnedHandle handle_;
    uint64_t size_;
    bool read_only_;
};

HANDLE open_sharing_reads(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

bool may_only_read(DWORD error) { return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT; }

// The whole of any length a card can have.
bool lock_whole_file(HANDLE handle) {
    // A lock may reach past the end of the file, so the largest length covers it without asking
    // its size.
    OVERLAPPED from_start{};
    return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                      &from_start) != 0;
}

// The attribute protects the file even from those whom the system lets
// write it anyway (an administrator, or root under Wine).
bool has_read_only_attribute(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

}  // namespace

CardFileOpening open_card_file(const std::wstring& path) {
    bool read_only = has_read_only_attribute(path);
    OwnedHandle handle;
    if (!read_only)
        handle.reset(open_sharing_reads(path, GENERIC_READ | GENERIC_WRITE));
    // GetLastError is asked only when the open above was tried and failed. A sharing violation
    // does not lead to the second try; it goes out through the check below.
    if (read_only || (!handle.valid() && may_only_read(GetLastError()))) {
        read_only = true;
        handle.reset(open_sharing_reads(path, GENERIC_READ));
    }
    if (!handle.valid())
        return {nullptr, GetLastError()};
    // Two read-only runs can both open the file, as each shares reading; the lock keeps out the
    // second. Either error reaches the caller as the one sharing code, while other lock failures
    // do not stop the opening.
    if (!lock_whole_file(handle.get())) {
        const DWORD error = GetLastError();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION)
            return {nullptr, ERROR_SHARING_VIOLATION};
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle.get(), &size))
        return {nullptr, GetLastError()};
    return {std::make_unique<CardFile>(std::move(handle), static_cast<uint64_t>(size.QuadPart), read_only), 0};
}

}  // namespace pc::windows
