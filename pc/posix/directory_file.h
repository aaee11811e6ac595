#pragma once
// An open file of a directory drive: a host file descriptor behind DOS's
// file operations.

#include <cstdint>
#include <span>

#include "pc/dos/drive.h"
#include "pc/posix/file_descriptor.h"
#include "pc/posix/writeback_bound.h"

namespace pc::posix {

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

    // `cluster`: the file system's block size (f_bsize), taken as its
    // cluster; 0 counts as 1.
    DirectoryFile(OwnedFd fd, uint64_t size, State state, uint64_t cluster);

    uint32_t size() const override;
    // A full file system ends the write short: what fit is counted, the rest
    // not. A refusal counts as full when it is ENOSPC or EDQUOT, or EPERM or
    // EFBIG while the file system has no free block left (a user-space FAT
    // answers so); EFBIG with room left is a file size limit, an error. The
    // file also ends short at the last whole cluster below 4 GiB, whatever
    // room the host has: a FAT card's repair tools cut a longer file to 0.
    IoResult<uint32_t> write(uint32_t offset, std::span<const uint8_t> data) override;
    IoResult<uint32_t> read(uint32_t offset, std::span<uint8_t> data) override;
    IoStatus set_size(uint32_t length) override;
    // Stamps the modification time as DOS does at the close of a changed
    // file, and makes the data durable before letting go.
    IoStatus close() override;

private:
    IoStatus stamp_and_sync();
    bool medium_full(int error) const;

    OwnedFd fd_;
    WritebackBound bound_;  // a mounted card is written through the page cache
    uint64_t size_;
    uint32_t largest_;
    bool write_protected_;
    bool modified_;
};

}  // namespace pc::posix
