#pragma once
// File descriptors: one that closes itself, writing all of a buffer to
// one, and a pipe's own description that never blocks.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace pc::posix {

class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept {
        if (this != &other)
            reset(std::exchange(other.fd_, -1));
        return *this;
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// What a write does when a non-blocking descriptor takes no more bytes:
// waits until it takes some (true), or gives up (false).
using WaitForRoom = bool (*)(int fd);

// Waits for as long as it takes.
bool wait_for_room(int fd);

// Writes all of `data` to a descriptor: through interruptions, and on a
// non-blocking descriptor by waiting for room. The bytes written; fewer
// when an error stopped it, with errno telling which (EINTR when `wait`
// gave up).
size_t write_fully(int fd, std::span<const uint8_t> data, WaitForRoom wait = wait_for_room);

// The pipe or FIFO that `fd` writes to, opened again for writing in a
// description of its own that never blocks (the one the caller gave is
// shared with other processes, whose writes must go on blocking). Invalid
// when it cannot be opened again (no /proc, a pipe of another user, no
// reader any more), or when `fd` is no pipe.
OwnedFd reopened_without_blocking(int fd);

}  // namespace pc::posix
