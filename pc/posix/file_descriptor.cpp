/*
 * Repeats write until the whole buffer is out or an error other than EINTR or EAGAIN stops it.
 */
#include "pc/posix/file_descriptor.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace pc::host {

size_t write_fully(int fd, std::span<const uint8_t> data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            // Waits without a time limit, where retrying at once would spin; poll's result is
            // ignored because the next write shows any error.
            pollfd wanted{fd, POLLOUT, 0};
            ::poll(&wanted, 1, -1);
        } else if (!(n < 0 && errno == EINTR)) {
            break;
        }
    }
    return done;
}

}  // namespace pc::host
