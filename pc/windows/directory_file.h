#pragma once
// An open file of a Windows directory drive: a Win32 file handle behind
// DOS's file operations.

#include <cstdint>
#include <span>
#include <string>

#include "pc/dos/drive.h"
#include "pc/windows/owned_handle.h"

namespace pc::windows {

class DirectoryFile final : public OpenFile {
public:
    enum class State : uint8_t {
        Opened,
        // Windows let the file be opened for reading only (a write-protected
        // medium): every change is refused as write-protected.
        WriteProtected,
        // Made or cut by a create: flushed at the close like a written file.
        Created,
    };

    // `directory`: where the file is, for the free space that a full disk leaves.
    DirectoryFile(OwnedHandle handle, uint64_t size, State state, std::wstring directory);

    uint32_t size() const override;
    // A full disk ends the write short: what fit is counted, the rest not.
    // Windows refuses a whole write that does not fit, so the free bytes
    // that it tells of are written then. The largest DOS file, 4 GiB - 1
    // bytes, ends a write short too, whatever room the disk has.
    IoResult<uint32_t> write(uint32_t offset, std::span<const uint8_t> data) override;
    IoResult<uint32_t> read(uint32_t offset, std::span<uint8_t> data) override;
    IoStatus set_size(uint32_t length) override;
    // Stamps the modification time as DOS does at the close of a changed
    // file, and makes the data durable (FlushFileBuffers) before letting go.
    IoStatus close() override;

private:
    IoStatus stamp_and_flush();
    // What fits of the `length` bytes at `offset` when the disk is full.
    size_t write_into_free_space(uint64_t offset, const uint8_t* data, size_t length);

    OwnedHandle handle_;
    uint64_t size_;
    bool write_protected_;
    bool modified_;
    std::wstring directory_;
    uint64_t unflushed_ = 0;  // written since the last FlushFileBuffers
};

}  // namespace pc::windows
