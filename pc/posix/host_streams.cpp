/*
 * Presents the process's descriptors as DOS streams, writing through write_fully and classifying a
 * descriptor by what isatty and fstat tell of it.
 */
#include "pc/posix/host_streams.h"

#include "pc/host/buffered_file_stream.h"
#include "pc/posix/write_fully.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace pc::host {

IoResult<uint32_t> FdStream::write(std::span<const uint8_t> data) {
    const size_t done = write_fully(fd_, data);
    // Reports the full count, as a short one would look like a full disk to the program.
    if (done < data.size() && errno == EPIPE)
        return static_cast<uint32_t>(data.size());
    return static_cast<uint32_t>(done);
}

BufferedFileStream::BufferedFileStream(int fd, uint16_t info, Clock clock)
    : BufferedFileStream(std::make_unique<FdStream>(fd, info), std::move(clock)) {}

uint16_t device_info_of(int fd, bool terminal_is_console) {
    // Asked first, because a terminal is a character device too and would be taken for NUL below.
    if (isatty(fd))
        return terminal_is_console ? device_info::console : device_info::disk_file(2);
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISCHR(st.st_mode))
        return device_info::nul;
    return device_info::disk_file(2);
}

// Narrower than the test in device_info_of, which reports any character device but a terminal as
// NUL: /dev/zero (1:5) passes there and fails here.
bool is_null_device(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 && minor(st.st_rdev) == 3;
}

}  // namespace pc::host
