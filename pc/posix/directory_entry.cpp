/*
 * Looks up a DOS name by reading through the whole directory, since several host spellings may
 * stand for it. find_dos_entry normalizes the listed names, keeps the best match through
 * better_match, and takes the status only of the winner. A failure goes back as a bare errno for
 * the caller to map.
 */
#include "pc/posix/directory_entry.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <memory>

#include "pc/dos/dos_path.h"

namespace pc::posix {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// A listing of its own, so the caller's descriptor keeps its position.
Expected<DirHandle, int> open_listing(int directory_fd) {
    const int fd = openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return unexpected(errno);
    DIR* dir = fdopendir(fd);
    if (!dir) {
        // fdopendir takes the descriptor over only on success, so it is closed by hand here; errno
        // is saved first because close can change it.
        const int error = errno;
        close(fd);
        return unexpected(error);
    }
    return DirHandle(dir);
}

bool better_match(const std::string& candidate, const std::optional<std::string>& best, std::string_view dos_name) {
    if (!best)
        return true;
    if (*best == dos_name)
        return false;
    // Of data.fil and Data.fil the latter wins, as a capital D sorts before a small one in byte
    // order.
    return candidate == dos_name || candidate < *best;
}

}  // namespace

Expected<std::optional<HostEntry>, int> find_dos_entry(int directory_fd, std::string_view dos_name) {
    auto listing = TRY(open_listing(directory_fd));
    std::optional<std::string> best;
    for (;;) {
        // readdir returns null both at the end and on an error, so only an errno cleared
        // beforehand tells them apart.
        errno = 0;
        const dirent* entry = readdir(listing.get());
        if (!entry) {
            if (errno != 0)
                return unexpected(errno);
            break;
        }
        const std::optional<std::string> as_dos = normalize_8_3(entry->d_name);
        if (as_dos && *as_dos == dos_name && better_match(entry->d_name, best, dos_name))
            best = entry->d_name;
    }
    if (!best)
        return std::optional<HostEntry>{};
    HostEntry found{*best, {}};
    if (fstatat(directory_fd, found.name.c_str(), &found.status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)  // gone since the listing
            return std::optional<HostEntry>{};
        return unexpected(errno);
    }
    return std::optional<HostEntry>(std::move(found));
}

}  // namespace pc::posix
