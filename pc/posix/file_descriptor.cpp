/*
 * Writes whole buffers to descriptors that may take only part of them, and opens a second,
 * non-blocking way into a pipe.
 */
#include "pc/posix/file_descriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace pc::posix {

bool wait_for_room(int fd) {
    pollfd wanted{fd, POLLOUT, 0};
    ::poll(&wanted, 1, -1);
    return true;
}

size_t write_fully(int fd, std::span<const uint8_t> data, WaitForRoom wait) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n > 0) {
            // After a short write the loop goes on from there: if 4 of 10 bytes went out, 6 remain
            // from offset 4.
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            if (!wait(fd)) {
                errno = EINTR;
                break;
            }
        } else if (!(n < 0 && errno == EINTR)) {
            break;
        }
    }
    return done;
}

OwnedFd reopened_without_blocking(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))
        return {};
    // Opening the /proc link makes a new file description; dup() would share O_NONBLOCK with the
    // other writers.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    return OwnedFd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
}

}  // namespace pc::posix
