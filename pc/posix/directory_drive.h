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
// - A file opened for writing, or created over, must be the card's own: a
//   regular file with one link, on the mount of the drive's root and not a
//   mount point itself. Another name of the same data (a hard link) or a
//   file mounted over it would let the run write outside it: access denied,
//   with a notice, before anything is written.
// - A full file system ends a write short. Host errors map through
//   io_error_from_errno: an I/O error or a medium that went away (the root
//   directory removed, a stale or disconnected mount) is a critical error.
//
// Every request works from the root directory's descriptor, never from its
// path: what is mounted there later (or nothing, after a lazy unmount) is
// not the card that was checked.

#include <cstdint>
#include <memory>
#include <string>

#include "pc/dos/drive.h"
#include "pc/host/watched_drive.h"
#include "pc/posix/file_descriptor.h"

namespace pc::posix {

class DirectoryDrive final : public Drive {
public:
    // `root_fd`: the root directory, as the caller checked it (a mounted
    // card) and locked it (card_file.h), kept as long as the drive. Without
    // one, `root` is opened here, once. `root` only names the card in notices.
    explicit DirectoryDrive(std::string root, OwnedFd root_fd = {}, host::NoticeSink notices = {});

    IoStatus check_directory(const DosPath& path) override;
    IoResult<std::unique_ptr<OpenFile>> open(const DosPath& path, OpenAccess access) override;
    IoResult<std::unique_ptr<OpenFile>> create(const DosPath& path, uint8_t attributes) override;
    // Writes back the host's cached data of the whole file system.
    IoStatus flush() override;

private:
    IoResult<OwnedFd> open_root() const;
    // The directory that holds the last name of `path`, or `path` itself when
    // `whole`; `host_path` gets the host's names of the directories walked.
    IoResult<OwnedFd> open_directory(const DosPath& path, bool whole, std::string& host_path) const;
    // The directory that holds a file's name, and the host entry of that name if there is one.
    struct FileSlot;
    IoResult<FileSlot> find_file(const DosPath& path) const;
    // Access denied, with its notice, unless the file opened for writing is the card's own.
    IoStatus check_own_file(int fd, const std::string& host_path) const;

    std::string root_;
    OwnedFd root_fd_;
    host::NoticeSink notices_;
};

}  // namespace pc::posix
