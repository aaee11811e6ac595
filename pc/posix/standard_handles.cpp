/*
 * Readies descriptors 0 to 2 for a run and picks the stream that serves standard output.
 * StandardOutput looks once, in its constructor, at what the descriptor is and takes one of three
 * routes: a NUL device, an FdStream behind a gathering buffer, or a bare FdStream. Bytes held back
 * exist on the second route alone, so flush() does nothing on the others.
 */
#include "pc/posix/standard_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "pc/dos/nul_device.h"
#include "pc/posix/host_clock.h"
#include "pc/posix/signals.h"

namespace pc::posix {

namespace {

bool closed(int fd) { return fcntl(fd, F_GETFD) < 0 && errno == EBADF; }

// Under DOS a pipe is a temporary file, so its bytes gather as a file's do.
bool is_file_or_pipe(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode));
}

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
        // Also catches a failed open, whose -1 never equals fd.
        if (opened != fd)
            return false;
    }
    return true;
}

IoResult<uint32_t> FdStream::write(std::span<const uint8_t> data) {
    const size_t done = write_fully(fd_, data, wait_);
    // A lost reader is reported as a full count. Any other shortfall shows: 100 bytes taken of 512
    // come back as 100.
    if (done < data.size() && errno == EPIPE)
        return static_cast<uint32_t>(data.size());
    return static_cast<uint32_t>(done);
}

uint16_t device_info_of(int fd, bool terminal_is_console) {
    if (isatty(fd))
        return terminal_is_console ? device_info::console : device_info::disk_file(2);
    struct stat st {};
    // Wider than is_null_device: /dev/zero (1:5) gets the NUL word here too, yet StandardOutput
    // still writes to it through an FdStream.
    if (fstat(fd, &st) == 0 && S_ISCHR(st.st_mode))
        return device_info::nul;
    return device_info::disk_file(2);
}

bool is_null_device(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 && minor(st.st_rdev) == 3;
}

StandardOutput::StandardOutput(int fd) {
    if (is_null_device(fd)) {
        stream_ = std::make_unique<NulDevice>();
    } else if (is_file_or_pipe(fd)) {
        const uint16_t info = device_info_of(fd, false);
        // Kept in a member because FdStream holds only the number. If no such description could be
        // opened, the bytes go through fd itself.
        without_blocking_ = reopened_without_blocking(fd);
        const int written = without_blocking_.valid() ? without_blocking_.get() : fd;
        auto file = std::make_unique<host::BufferedFileStream>(
            std::make_unique<FdStream>(written, info, wait_for_room_unless_ending), coarse_now);
        // Taken before the move; the object stays where it is, owned by stream_.
        file_ = file.get();
        stream_ = std::move(file);
    } else {
        stream_ = std::make_unique<FdStream>(fd, device_info_of(fd, false));
    }
}

void StandardOutput::flush() {
    if (file_)
        file_->flush();
}

}  // namespace pc::posix
