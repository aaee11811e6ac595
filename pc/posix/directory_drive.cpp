/*
 * Serves each request by walking from the root one directory descriptor at a time, matching a DOS
 * name in each directory and opening the host entry relative to it. open() and create() share
 * find_file(), which hands back the parent's descriptor with the entry, so the final open acts in
 * the directory that was searched even if it is renamed meanwhile. The status from the lookup
 * decides what DOS rules refuse; open_regular() then checks the opened descriptor again, because
 * the entry can change between the two steps. The first error ends a request.
 */
#include "pc/posix/directory_drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "pc/posix/directory_entry.h"
#include "pc/posix/directory_file.h"
#include "pc/posix/errno_map.h"

namespace pc::host {

namespace {

IoError access_denied() { return IoError::dos(DosError::AccessDenied); }

// Reads errno at the moment of the call, so it must directly follow the system call that failed.
IoError from_errno(ErrnoContext context) { return io_error_from_errno(errno, context); }

// One write bit of any class is enough to be writable: 0464 & 0222 leaves 0020, while 0555 & 0222
// leaves 0.
bool read_only(const struct stat& status) { return (status.st_mode & 0222) == 0; }

// Only a regular file may stand where a file is named; a symlink never.
IoStatus check_file_entry(const struct stat& status, bool writing) {
    if (!S_ISREG(status.st_mode) || (writing && read_only(status)))
        return unexpected(access_denied());
    return Done{};
}

// Keeps two outcomes apart: a failed search is an error, a name that is not there is an empty
// optional. The callers give the latter its meaning, as path not found, file not found or a name
// free to create.
IoResult<std::optional<HostEntry>> find_entry(int directory_fd, const std::string& name, ErrnoContext context) {
    auto found = find_dos_entry(directory_fd, name);
    if (!found)
        return unexpected(io_error_from_errno(found.error(), context));
    return std::move(*found);
}

struct OpenedFile {
    OwnedFd fd;
    uint64_t size = 0;
};

// O_NOFOLLOW refuses a symlink put there since the lookup (ELOOP), and
// O_NONBLOCK keeps a pipe put there from hanging the open.
IoResult<OpenedFile> open_regular(int directory_fd, const std::string& name, int flags, mode_t mode = 0) {
    OwnedFd fd(openat(directory_fd, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
    if (!fd.valid())
        return unexpected(from_errno(ErrnoContext::File));
    struct stat status;
    if (fstat(fd.get(), &status) != 0)
        return unexpected(from_errno(ErrnoContext::File));
    // A pipe or device put there since the lookup may well open without error, so the type is
    // checked once more on what was really opened.
    if (!S_ISREG(status.st_mode))
        return unexpected(access_denied());
    // O_NONBLOCK was wanted for the open alone; it is cleared so that later reads and writes run
    // with ordinary blocking flags.
    const int status_flags = fcntl(fd.get(), F_GETFL);
    if (status_flags < 0 || fcntl(fd.get(), F_SETFL, status_flags & ~O_NONBLOCK) != 0)
        return unexpected(from_errno(ErrnoContext::File));
    return OpenedFile{std::move(fd), static_cast<uint64_t>(status.st_size)};
}

int open_flags(OpenAccess access) {
    switch (access) {
    case OpenAccess::Read:
        return O_RDONLY;
    case OpenAccess::Write:
        return O_WRONLY;
    case OpenAccess::ReadWrite:
        break;
    }
    return O_RDWR;
}

std::unique_ptr<OpenFile> make_file(OpenedFile opened, DirectoryFile::State state) {
    return std::make_unique<DirectoryFile>(std::move(opened.fd), opened.size, state);
}

}  // namespace

DirectoryDrive::DirectoryDrive(std::string root, OwnedFd lock) : root_(std::move(root)), lock_(std::move(lock)) {}

IoResult<OwnedFd> DirectoryDrive::open_root() const {
    OwnedFd fd(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return unexpected(from_errno(ErrnoContext::Root));
    return fd;
}

IoResult<OwnedFd> DirectoryDrive::open_directory(const DosPath& path, bool whole) const {
    auto directory = TRY(open_root());
    // For a path of three names the walk enters two directories, or three when `whole`. The empty
    // path, the root, gives 0 either way, which also keeps size() - 1 from wrapping around.
    const size_t depth = whole || path.empty() ? path.size() : path.size() - 1;
    for (size_t i = 0; i < depth; ++i) {
        auto entry = TRY(find_entry(directory.get(), path[i], ErrnoContext::Directory));
        if (!entry)
            return unexpected(IoError::dos(DosError::PathNotFound));
        const struct stat& status = entry->status;
        if (S_ISLNK(status.st_mode))
            return unexpected(access_denied());
        if (!S_ISDIR(status.st_mode))
            return unexpected(IoError::dos(DosError::PathNotFound));
        // Uses the host's spelling from the entry, as README may stand for Readme on a
        // case-sensitive file system. O_NOFOLLOW refuses a symlink swapped in after the check
        // above.
        OwnedFd next(openat(directory.get(), entry->name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid())
            return unexpected(from_errno(ErrnoContext::Directory));
        directory = std::move(next);
    }
    return directory;
}

// Opening every directory down to the last name is the check itself; the descriptor is dropped at
// once.
IoStatus DirectoryDrive::check_directory(const DosPath& path) {
    TRY(open_directory(path, true));
    return Done{};
}

// `directory` has to stay open until the file is opened or created in it by name. An empty `entry`
// means that the name is not there.
struct DirectoryDrive::FileSlot {
    OwnedFd directory;
    std::optional<HostEntry> entry;
};

IoResult<DirectoryDrive::FileSlot> DirectoryDrive::find_file(const DosPath& path) const {
    if (path.empty())  // the root directory
        return unexpected(access_denied());
    auto directory = TRY(open_directory(path, false));
    auto entry = TRY(find_entry(directory.get(), path.back(), ErrnoContext::File));
    return FileSlot{std::move(directory), std::move(entry)};
}

IoResult<std::unique_ptr<OpenFile>> DirectoryDrive::open(const DosPath& path, OpenAccess access) {
    auto slot = TRY(find_file(path));
    const int directory = slot.directory.get();
    const std::optional<HostEntry>& entry = slot.entry;
    if (!entry)
        return unexpected(IoError::dos(DosError::FileNotFound));
    const bool writing = access != OpenAccess::Read;
    // Settles the permission bits before any open, so the write-protected fallback below is
    // reached only by files whose bits allow writing.
    TRY(check_file_entry(entry->status, writing));
    auto opened = open_regular(directory, entry->name, open_flags(access));
    if (opened)
        return make_file(std::move(*opened), DirectoryFile::State::Opened);
    // A read-only mount: the open succeeds, the first change is refused.
    if (writing && opened.error() == IoError::device_error(DeviceError::WriteProtected)) {
        // Compared above as a whole IoError, extended code included, so a plain access denied does
        // not come here.
        auto read_only_open = open_regular(directory, entry->name, O_RDONLY);
        if (read_only_open)
            return make_file(std::move(*read_only_open), DirectoryFile::State::WriteProtected);
    }
    // If the read-only attempt failed too, the answer is still the first error, the one for the
    // access the program asked for.
    return unexpected(opened.error());
}

IoResult<std::unique_ptr<OpenFile>> DirectoryDrive::create(const DosPath& path, uint8_t attributes) {
    auto slot = TRY(find_file(path));
    const int directory = slot.directory.get();
    const std::optional<HostEntry>& entry = slot.entry;
    if (entry)
        TRY(check_file_entry(entry->status, true));
    // The handle writes even when a new file is read-only, as in DOS.
    const mode_t mode = (attributes & attribute::ReadOnly) ? 0444 : 0666;
    // An existing file is cut to nothing in place and keeps its host name and mode; `attributes`
    // has no effect on it. For a new one, O_EXCL makes the open fail if the name has appeared
    // since the lookup, where O_CREAT alone would open that other file.
    OpenedFile opened = TRY(entry ? open_regular(directory, entry->name, O_RDWR | O_TRUNC)
                                  : open_regular(directory, path.back(), O_RDWR | O_CREAT | O_EXCL, mode));
    return make_file(std::move(opened), DirectoryFile::State::Created);
}

IoStatus DirectoryDrive::flush() {
    // syncfs accepts any descriptor on the file system, so the root serves, and a root that cannot
    // be opened fails the flush.
    auto root = TRY(open_root());
    if (syncfs(root.get()) != 0)
        return unexpected(from_errno(ErrnoContext::Write));
    return Done{};
}

}  // namespace pc::host
