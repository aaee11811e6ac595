/*
 * Reads and writes a host file at explicit offsets under DOS's 32-bit limits. The write-protected
 * flag is fixed at construction and turns away write and set_size; modified_ is raised by changes
 * and decides at close whether the file is stamped and synced. A write announces its length to
 * bound_ beforehand and reports the result after, and medium_full decides whether a refusal ends
 * it short or fails it. close gives the descriptor away, so it must be the last call.
 */
#include "pc/posix/directory_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "pc/posix/errno_map.h"

namespace pc::posix {

namespace {

// A DOS file position is 32 bits: a file holds at most 4 GiB - 1 bytes, and
// on FAT only its whole clusters below 4 GiB.
uint32_t largest_file(uint64_t cluster) {
    constexpr uint64_t largest_position = std::numeric_limits<uint32_t>::max();
    const uint64_t unit = std::max<uint64_t>(cluster, 1);
    // With clusters of 32768 bytes the limit is 131071 * 32768 = 4294934528 bytes.
    return static_cast<uint32_t>(largest_position / unit * unit);
}

IoError write_protected_medium() { return IoError::device_error(DeviceError::WriteProtected); }

}  // namespace

// bound_ is given the descriptor of fd_, so fd_ must stay declared before it: members are
// initialized in the order of their declaration.
DirectoryFile::DirectoryFile(OwnedFd fd, uint64_t size, State state, uint64_t cluster)
    : fd_(std::move(fd)),
      bound_(fd_.get()),
      size_(size),
      largest_(largest_file(cluster)),
      write_protected_(state == State::WriteProtected),
      modified_(state == State::Created) {}

uint32_t DirectoryFile::size() const {
    // A host file of 5 GiB reports 4294967295, where a plain cast would wrap to 1 GiB.
    return static_cast<uint32_t>(std::min<uint64_t>(size_, std::numeric_limits<uint32_t>::max()));
}

IoResult<uint32_t> DirectoryFile::write(uint32_t offset, std::span<const uint8_t> data) {
    if (write_protected_)
        return unexpected(write_protected_medium());
    // At offset 4294934000 with a limit of 4294934528, only 528 bytes of a longer write are taken;
    // from the limit on, none.
    const uint64_t room = offset < largest_ ? largest_ - offset : 0;
    const size_t length = static_cast<size_t>(std::min<uint64_t>(data.size(), room));
    if (const int error = bound_.before_write(length); error != 0)
        return unexpected(io_error_from_errno(error, ErrnoContext::Write));
    size_t done = 0;
    while (done < length) {
        const ssize_t n = pwrite(fd_.get(), data.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n > 0) {
            done += static_cast<size_t>(n);
            // Set for each chunk, so that close still stamps and syncs when a later chunk fails.
            modified_ = true;
            continue;
        }
        // Kept in a local because the fstatvfs call in medium_full may change errno.
        const int error = n < 0 ? errno : 0;
        if (error == EINTR)
            continue;
        if (n == 0 || medium_full(error))
            break;
        return unexpected(io_error_from_errno(error, ErrnoContext::Write));
    }
    bound_.wrote(offset, done);
    size_ = std::max<uint64_t>(size_, uint64_t{offset} + done);
    return static_cast<uint32_t>(done);
}

bool DirectoryFile::medium_full(int error) const {
    if (error == ENOSPC || error == EDQUOT)
        return true;
    if (error != EPERM && error != EFBIG)
        return false;
    struct statvfs volume;
    return fstatvfs(fd_.get(), &volume) == 0 && volume.f_bavail == 0;
}

IoResult<uint32_t> DirectoryFile::read(uint32_t offset, std::span<uint8_t> data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = pread(fd_.get(), data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        // The end of the file is the one way to a short count; an error drops what was read before
        // it.
        if (n == 0)
            break;
        if (errno != EINTR)
            return unexpected(io_error_from_errno(errno, ErrnoContext::Read));
    }
    return static_cast<uint32_t>(done);
}

IoStatus DirectoryFile::set_size(uint32_t length) {
    if (write_protected_)
        return unexpected(write_protected_medium());
    while (ftruncate(fd_.get(), static_cast<off_t>(length)) != 0) {
        if (errno != EINTR)
            return unexpected(io_error_from_errno(errno, ErrnoContext::Write));
    }
    size_ = length;
    modified_ = true;
    return Done{};
}

IoStatus DirectoryFile::stamp_and_sync() {
    // The access time is left alone. The stamp precedes fsync so that the new time is synced with
    // the data.
    const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    if (futimens(fd_.get(), times) != 0 || fsync(fd_.get()) != 0)
        return unexpected(io_error_from_errno(errno, ErrnoContext::Write));
    return Done{};
}

IoStatus DirectoryFile::close() {
    // The first error wins: a failed close is reported only when the sync went well, and the
    // descriptor is let go in either case.
    IoStatus result = modified_ ? stamp_and_sync() : IoStatus(Done{});
    // Linux releases the descriptor even when close reports an error.
    if (::close(fd_.release()) != 0 && errno != EINTR && result.ok())
        result = unexpected(io_error_from_errno(errno, ErrnoContext::Write));
    return result;
}

}  // namespace pc::posix
