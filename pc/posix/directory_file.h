#pragma once
// An open file of a directory drive: a host file descriptor behind DOS's
// file operations.

#include <cstdint>
#include <span>

#include "pc/drive.h"
#include "pc/posix/file_descriptor.h"
#include "pc/posix/writeback_bound.h"

namespace pc::host {

class DirectoryFile final : public OpenFile {
public:
    enum class State : uint8_t {
        Opened,
        // The host let the file be opened for reading only (a read-only
        // mount): every change is refused as a write-protected medium.
        WriteProtected,
        // Made or cut by a create: synced at the close like a written file.
        Created,
    };

    DirectoryFile(OwnedFd fd, uint64_t size, State state);

    uint32_t size() const override;
    // A full file system ends the write short: what fit is counted, the rest
    // not; so does the largest DOS file, 4 GiB - 1 bytes, whatever room the
    // host's file system has.
    IoResult<uint32_t> write(uint32_t offset, std::span<const uint8_t> data) override;
    IoResult<uint32_t> read(uint32_t offset, std::span<uint8_t> data) override;
    IoStatus set_size(uint32_t length) override;
    // Stamps the modification time as DOS does at the close of a changed
    // file, and makes the data durable before letting go.
    IoStatus close() override;

private:
    IoStatus stamp_and_sync();

    OwnedFd fd_;
    WritebackBound bound_;  // a mounted card is written through the page cache
    uint64_t size_;
    bool write_protected_;
    bool modified_;
};

}  // namespace pc::host
