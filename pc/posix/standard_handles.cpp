#include "pc/posix/standard_handles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pc::host {

namespace {

bool closed(int fd) { return fcntl(fd, F_GETFD) < 0 && errno == EBADF; }

}  // namespace

bool open_closed_standard_handles() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (!closed(fd))
            continue;
        // The lowest free number is taken: this one, as those below are open.
        int opened;
        do {
            opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
        } while (opened < 0 && errno == EINTR);
        if (opened != fd)
            return false;
    }
    return true;
}

}  // namespace pc::host
