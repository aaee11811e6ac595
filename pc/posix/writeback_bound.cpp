/*
 * Keeps written data moving to the card in two overlapping steps. before_write runs a turn when
 * the coming write would overfill the step; wrote then widens the gathered extent and adds to its
 * byte count, so the caller puts the two around a write. A turn waits for the sent extent, starts
 * the gathered one and makes that the sent one.
 */
#include "pc/posix/writeback_bound.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pc::posix {

namespace {

int sync_range(int fd, uint64_t begin, uint64_t end, unsigned flags) {
    int result;
    do {
        result = sync_file_range(fd, static_cast<off64_t>(begin), static_cast<off64_t>(end - begin), flags);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

bool takes_no_ranges(int error) { return error == ESPIPE || error == EINVAL || error == ENOSYS; }

int sync_whole(int fd) {
    int result;
    do {
        result = fdatasync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

}  // namespace

int WritebackBound::before_write(uint64_t bytes) {
    // With 4 MiB gathered, a further 64 KiB forces a turn. A first write larger than a step
    // passes, as there is nothing gathered to send.
    if (gathered_ + bytes <= step_bytes || gathered_ == 0)
        return 0;
    return turn();
}

void WritebackBound::wrote(uint64_t offset, uint64_t bytes) {
    gathering_.begin = std::min(gathering_.begin, offset);
    gathering_.end = std::max(gathering_.end, offset + bytes);
    gathered_ += bytes;
}

// A file system that takes no ranges has the whole file synced at each
// turn instead, and so nothing left on its way.
int WritebackBound::turn() {
    constexpr unsigned written = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    int error = sent_.empty() ? 0 : sync_range(fd_, sent_.begin, sent_.end, written);
    if (error == 0)
        error = sync_range(fd_, gathering_.begin, gathering_.end, SYNC_FILE_RANGE_WRITE);
    if (takes_no_ranges(error)) {
        error = sync_whole(fd_);
        // Emptied so that sent_ becomes empty below and the next turn has nothing to wait for.
        gathering_ = {};
    }
    if (error != 0)
        return error;
    sent_ = gathering_;
    gathering_ = {};
    gathered_ = 0;
    return 0;
}

}  // namespace pc::posix
