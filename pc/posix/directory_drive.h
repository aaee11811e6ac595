#pragma once
// A drive on a host directory, such as a mounted card: DOS's rules over the
// host's files.
//
// - Names match case-insensitively: a DOS name finds the host entry whose
//   name upper-cases to it; host names that are no valid 8.3 name are
//   invisible. A created file gets the upper-case name, as DOS writes it.
// - A symlink is never followed, wherever it stands in the path: it is
//   refused as access denied and its target is left alone. A directory, a
//   device node or a pipe in place of a file is access denied too.
// - The read-only attribute is the host's write permission: a regular file
//   with no write bit at all (owner, group or other) is read-only, and opening
//   it for writing, or creating over it, is access denied. The bits count even
//   for root, who would otherwise be let through.
// - A read-only mount is a write-protected medium: an existing file still
//   opens for writing, and the first change (a write, a cut, a create) is
//   refused as write-protected.
// - A full file system ends a write short. Host errors map through
//   io_error_from_errno: an I/O error or a medium that went away (the root
//   directory gone, a stale or disconnected mount) is a critical error.
//
// The root directory is looked up again at every request, so a card taken
// out between requests is noticed.

#include <cstdint>
#include <memory>
#include <string>

#include "pc/drive.h"
#include "pc/posix/file_descriptor.h"

namespace pc::host {

class DirectoryDrive final : public Drive {
public:
    // `lock`: a descriptor that holds the card's lock (card_file.h), kept as
    // long as the drive.
    explicit DirectoryDrive(std::string root, OwnedFd lock = {});

    IoStatus check_directory(const DosPath& path) override;
    IoResult<std::unique_ptr<OpenFile>> open(const DosPath& path, OpenAccess access) override;
    IoResult<std::unique_ptr<OpenFile>> create(const DosPath& path, uint8_t attributes) override;
    // Writes back the host's cached data of the whole file system.
    IoStatus flush() override;

private:
    IoResult<OwnedFd> open_root() const;
    // The directory that holds the last name of `path`, or `path` itself when `whole`.
    IoResult<OwnedFd> open_directory(const DosPath& path, bool whole) const;
    // The directory that holds a file's name, and the host entry of that name if there is one.
    struct FileSlot;
    IoResult<FileSlot> find_file(const DosPath& path) const;

    std::string root_;
    OwnedFd lock_;
};

}  // namespace pc::host
