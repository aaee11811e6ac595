/*
 * Carries out DOS file requests on a host directory, with checks both before and after the host's
 * open. A request starts at open_root and walks down one name at a time in open_directory;
 * find_file hands back the open parent directory with the entry found there. open and create then
 * judge the entry, open it relative to that directory, and for writing pass the descriptor to
 * check_own_file before they make a DirectoryFile. The second look is needed because a name can
 * change between lookup and open. Requests share the root descriptor, which is settled in the
 * constructor.
 */
#include "pc/posix/directory_drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "pc/posix/directory_entry.h"
#include "pc/posix/directory_file.h"
#include "pc/posix/errno_map.h"

namespace pc::posix {

namespace {

IoError access_denied() { return IoError::dos(DosError::AccessDenied); }

IoError from_errno(ErrnoContext context) { return io_error_from_errno(errno, context); }

// Mode 0444 is read-only, while 0464 is not, since one write bit of the three is enough.
bool read_only(const struct stat& status) { return (status.st_mode & 0222) == 0; }

// Only a regular file may stand where a file is named; a symlink never.
IoStatus check_file_entry(const struct stat& status, bool writing) {
    if (!S_ISREG(status.st_mode) || (writing && read_only(status)))
        return unexpected(access_denied());
    return Done{};
}

IoResult<std::optional<HostEntry>> find_entry(int directory_fd, const std::string& name, ErrnoContext context) {
    auto found = find_dos_entry(directory_fd, name);
    if (!found)
        return unexpected(io_error_from_errno(found.error(), context));
    return std::move(*found);
}

struct OpenedFile {
    OwnedFd fd;
    uint64_t size = 0;
    uint64_t cluster = 0;  // the file system's block size, taken as its cluster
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
    if (!S_ISREG(status.st_mode))
        return unexpected(access_denied());
    struct statvfs volume;
    if (fstatvfs(fd.get(), &volume) != 0)
        return unexpected(from_errno(ErrnoContext::File));
    // Non-blocking mode served only the open; it is cleared so that the handle's later reads and
    // writes run in blocking mode.
    const int status_flags = fcntl(fd.get(), F_GETFL);
    if (status_flags < 0 || fcntl(fd.get(), F_SETFL, status_flags & ~O_NONBLOCK) != 0)
        return unexpected(from_errno(ErrnoContext::File));
    return OpenedFile{std::move(fd), static_cast<uint64_t>(status.st_size), volume.f_bsize};
}

// Where a file stands among the host's mounts.
struct Placement {
    uint64_t links = 0;
    dev_t device = 0;
    std::optional<uint64_t> mount_id;  // where the kernel tells it (Linux 5.8 on)
    bool mount_root = false;
};

// With an empty path and AT_EMPTY_PATH, statx describes the descriptor itself, so no name is
// looked up again.
IoResult<Placement> placement_of(int fd) {
    struct statx status {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &status) != 0)
        return unexpected(from_errno(ErrnoContext::File));
    Placement placement;
    placement.links = status.stx_nlink;
    placement.device = makedev(status.stx_dev_major, status.stx_dev_minor);
    // stx_mask tells which fields the kernel filled in. Without the bit the mount id stays empty,
    // and foreign_file_notice goes by the device number alone.
    if (status.stx_mask & STATX_MNT_ID)
        placement.mount_id = status.stx_mnt_id;
    // The attribute counts only where the kernel also reports that it supports it; otherwise its
    // absence would say nothing, and the file is taken as no mount point.
    placement.mount_root = (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                           (status.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return placement;
}

// The notice for a file that is not the card's own, or nothing when it is.
std::optional<std::string> foreign_file_notice(const Placement& file, const Placement& root, const std::string& path) {
    // Asked first because a file mounted here can fail the next test too, and umount with this
    // very path is the more exact advice.
    if (file.mount_root)
        return path + " has another file mounted on it, so the run would write that file, not the card: unmount it "
                      "with umount " + path + " and run again";
    // A bind mount of the same file system has the same device number but another mount id, so
    // both are compared; the id counts only when known for both.
    if (file.device != root.device || (file.mount_id && root.mount_id && *file.mount_id != *root.mount_id))
        return path + " lies on another file system mounted inside the card, so the run would write that, not "
                      "the card: unmount it and run again";
    if (file.links != 1)
        return path + " has " + std::to_string(file.links) + " names (hard links), so the run would write the " +
               "files of the other names too: delete this name with rm " + path +
               ", which leaves the others as they are, and run again";
    return std::nullopt;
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
    return std::make_unique<DirectoryFile>(std::move(opened.fd), opened.size, state, opened.cluster);
}

}  // namespace

DirectoryDrive::DirectoryDrive(std::string root, OwnedFd root_fd, host::NoticeSink notices)
    : root_(std::move(root)), root_fd_(std::move(root_fd)), notices_(std::move(notices)) {
    // A failed open is not reported here: the descriptor stays invalid and open_root answers later
    // requests with NotReady.
    if (!root_fd_.valid())
        root_fd_.reset(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// A descriptor of its own, which the walk may replace, on the root that was
// opened once; a root that has been removed is a medium gone.
IoResult<OwnedFd> DirectoryDrive::open_root() const {
    if (!root_fd_.valid())
        return unexpected(IoError::device_error(DeviceError::NotReady));
    OwnedFd fd(openat(root_fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status;
    if (!fd.valid() || fstat(fd.get(), &status) != 0)
        return unexpected(from_errno(ErrnoContext::Root));
    // An open descriptor outlives the directory's removal; a link count of 0 is what shows it.
    if (status.st_nlink == 0)
        return unexpected(IoError::device_error(DeviceError::NotReady));
    return fd;
}

IoResult<OwnedFd> DirectoryDrive::open_directory(const DosPath& path, bool whole, std::string& host_path) const {
    auto directory = TRY(open_root());
    // For LOGS and DATA.FIL without `whole`, the walk takes one step and host_path ends as
    // "LOGS/". An empty path gives depth 0 either way, which also keeps size() - 1 from wrapping
    // around.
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
        // Opening from the directory already held, with O_NOFOLLOW, refuses an entry that was
        // swapped for a symlink after the lookup.
        OwnedFd next(openat(directory.get(), entry->name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid())
            return unexpected(from_errno(ErrnoContext::Directory));
        directory = std::move(next);
        host_path += entry->name + "/";
    }
    return directory;
}

IoStatus DirectoryDrive::check_directory(const DosPath& path) {
    std::string host_path;
    TRY(open_directory(path, true, host_path));
    return Done{};
}

struct DirectoryDrive::FileSlot {
    OwnedFd directory;
    std::string host_path;  // of the directory, from the root: "" or "LOGS/"
    std::optional<HostEntry> entry;
};

// A missing last name is no error here: the slot comes back with an empty entry, which open turns
// into FileNotFound and create takes as leave to make the file. A missing directory on the way
// does fail.
IoResult<DirectoryDrive::FileSlot> DirectoryDrive::find_file(const DosPath& path) const {
    if (path.empty())  // the root directory
        return unexpected(access_denied());
    FileSlot slot;
    slot.directory = TRY(open_directory(path, false, slot.host_path));
    slot.entry = TRY(find_entry(slot.directory.get(), path.back(), ErrnoContext::File));
    return slot;
}

// Works on the open descriptor, so what is checked is what will be written. Its device and mount
// are compared with those of the root; the path serves only the notice's text.
IoStatus DirectoryDrive::check_own_file(int fd, const std::string& host_path) const {
    const Placement file = TRY(placement_of(fd));
    const Placement root = TRY(placement_of(root_fd_.get()));
    const std::optional<std::string> notice = foreign_file_notice(file, root, root_ + "/" + host_path);
    if (!notice)
        return Done{};
    if (notices_)
        notices_(*notice);
    return unexpected(access_denied());
}

IoResult<std::unique_ptr<OpenFile>> DirectoryDrive::open(const DosPath& path, OpenAccess access) {
    auto slot = TRY(find_file(path));
    const int directory = slot.directory.get();
    const std::optional<HostEntry>& entry = slot.entry;
    if (!entry)
        return unexpected(IoError::dos(DosError::FileNotFound));
    const bool writing = access != OpenAccess::Read;
    TRY(check_file_entry(entry->status, writing));
    auto opened = open_regular(directory, entry->name, open_flags(access));
    DirectoryFile::State state = DirectoryFile::State::Opened;
    // A read-only mount: the open succeeds, the first change is refused.
    if (!opened && writing && opened.error() == IoError::device_error(DeviceError::WriteProtected)) {
        if (auto read_only_open = open_regular(directory, entry->name, O_RDONLY)) {
            opened = std::move(read_only_open);
            state = DirectoryFile::State::WriteProtected;
        }
    }
    if (!opened)
        return unexpected(opened.error());
    // Reached by the read-only fallback too, since that handle was asked for writing. A plain read
    // skips it, so a hard link or a mounted file can still be read.
    if (writing)
        TRY(check_own_file(opened->fd.get(), slot.host_path + entry->name));
    return make_file(std::move(*opened), state);
}

IoResult<std::unique_ptr<OpenFile>> DirectoryDrive::create(const DosPath& path, uint8_t attributes) {
    auto slot = TRY(find_file(path));
    const int directory = slot.directory.get();
    const std::optional<HostEntry>& entry = slot.entry;
    if (entry)
        TRY(check_file_entry(entry->status, true));
    // The handle writes even when a new file is read-only, as in DOS.
    const mode_t mode = (attributes & attribute::ReadOnly) ? 0444 : 0666;
    const std::string name = entry ? entry->name : path.back();
    // O_EXCL makes the create fail if the name appeared since the lookup. An existing file is
    // opened without O_TRUNC, which would empty it before check_own_file could refuse it.
    OpenedFile opened = TRY(entry ? open_regular(directory, name, O_RDWR)
                                  : open_regular(directory, name, O_RDWR | O_CREAT | O_EXCL, mode));
    TRY(check_own_file(opened.fd.get(), slot.host_path + name));
    auto file = make_file(std::move(opened), DirectoryFile::State::Created);
    // Cut only once the file is known to be the card's own.
    TRY(file->set_size(0));
    return file;
}

IoStatus DirectoryDrive::flush() {
    // open_root also checks that the directory still exists, so a flush after its removal reports
    // NotReady instead of success.
    auto root = TRY(open_root());
    if (syncfs(root.get()) != 0)
        return unexpected(from_errno(ErrnoContext::Write));
    return Done{};
}

}  // namespace pc::posix
