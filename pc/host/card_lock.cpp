/*
 * Takes an exclusive flock on an open card without waiting, and finds out by a trial lock whether
 * someone else holds it.
 */
#include "pc/host/card_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "pc/host/owned_fd.h"

namespace pc::host {

bool lock_card(int fd) {
    int result;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    // Only a lock held elsewhere answers false; any other failure of flock lets the run go on as
    // if locked.
    return result == 0 || errno != EWOULDBLOCK;
}

bool card_locked_elsewhere(const std::string& path) {
    const OwnedFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    return fd.valid() && !lock_card(fd.get());
}

}  // namespace pc::host
