#include "pc/posix/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pc/posix/file_descriptor.h"

namespace pc::posix {

namespace {

ConfigFile refused(const std::string& path, const std::string& why, const std::string& kind) {
    return {std::nullopt, path + " " + why + ": ignored as " + kind};
}

// Up to a little over `limit` bytes, so that a file that grew since it was
// looked at still shows itself too large.
std::optional<std::string> read_at_most(int fd, size_t limit) {
    std::string text;
    char buffer[16384];
    while (text.size() <= limit) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

}  // namespace

ConfigFile read_config_file(const std::string& path, const std::string& kind) {
    // O_NONBLOCK: a FIFO without a writer must not hold the open.
    OwnedFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        return {};
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return {};
    if (!S_ISREG(status.st_mode))
        return refused(path, "is not a regular file", kind);
    const std::string too_large = "is larger than 1 MiB";
    if (static_cast<uint64_t>(status.st_size) > config_file_limit)
        return refused(path, too_large, kind);
    std::optional<std::string> text = read_at_most(fd.get(), config_file_limit);
    if (text && text->size() > config_file_limit)
        return refused(path, too_large, kind);
    return {std::move(text), {}};
}

}  // namespace pc::posix
