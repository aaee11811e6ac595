#include "pc/posix/card_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "pc/host/aligned_buffer.h"
#include "pc/host/image_device.h"
#include "pc/posix/file_descriptor.h"
#include "pc/posix/writeback_bound.h"

namespace pc::posix {

namespace {

SectorStatus write_status_for_errno(int error) {
    switch (error) {
    case EROFS:
    case EACCES:
    case EPERM:
        return SectorStatus::WriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return SectorStatus::NotReady;
    default:  // EIO, ENOSPC and the like: the sector did not make it
        return SectorStatus::Error;
    }
}

// Folds the write mapping's WriteProtected into Error, as a read has no use for it: EACCES gives
// Error here, while ENXIO stays NotReady.
SectorStatus read_status_for_errno(int error) {
    const SectorStatus status = write_status_for_errno(error);
    return status == SectorStatus::NotReady ? status : SectorStatus::Error;
}

// How much of what a card is written the system holds, the card not yet
// having it: an image on the host's file system keeps it all, in the page
// cache, until the sync at the end. A block device is the card itself: it
// is written with direct I/O, each write reaching the card before it is
// answered, so that the counter tracks the card; one that takes no direct
// I/O keeps at most 8 MiB unwritten (WritebackBound).
//
// Direct I/O wants the card's logical sectors to be ours and the bytes at
// an aligned address: a run of the gathering device is, and whatever is
// not goes through a bounce buffer. Measured on a loop device, 2 GiB:
// 0.59x the wall time of the bounded page cache, 1.09x dd oflag=direct.
bool take_direct_io(int fd) {
    int logical_sector = 0;
    if (::ioctl(fd, BLKSSZGET, &logical_sector) != 0 || logical_sector != static_cast<int>(sector_size))
        return false;
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_DIRECT) == 0;
}

bool aligned(const void* bytes) { return reinterpret_cast<uintptr_t>(bytes) % host::AlignedBuffer::alignment == 0; }

constexpr size_t bounce_bytes = 128 * 1024;

// The descriptor holds the card's lock for as long as it is open.
class CardFile final : public host::HostFile {
public:
    CardFile(OwnedFd fd, uint64_t size, bool read_only, bool block_device)
        : fd_(std::move(fd)), size_(size), read_only_(read_only) {
        if (!block_device)
            return;
        if (take_direct_io(fd_.get()))
            bounce_.emplace(bounce_bytes);
        else
            bound_.emplace(fd_.get());
    }

    uint64_t size() const override { return size_; }
    bool read_only() const override { return read_only_; }

    SectorStatus read_at(uint64_t offset, std::span<uint8_t> data) override {
        if (!direct() || aligned(data.data()))
            return read_fully(offset, data);
        for (size_t done = 0; done < data.size(); done += bounce_->size()) {
            const size_t piece = std::min(bounce_->size(), data.size() - done);
            if (const SectorStatus status = read_fully(offset + done, std::span(bounce_->data(), piece));
                status != SectorStatus::Ok)
                return status;
            std::memcpy(data.data() + done, bounce_->data(), piece);
        }
        return SectorStatus::Ok;
    }

    SectorStatus write_at(uint64_t offset, std::span<const uint8_t> data) override {
        if (!direct() || aligned(data.data()))
            return write_fully(offset, data);
        for (size_t done = 0; done < data.size(); done += bounce_->size()) {
            const size_t piece = std::min(bounce_->size(), data.size() - done);
            std::memcpy(bounce_->data(), data.data() + done, piece);
            if (const SectorStatus status = write_fully(offset + done, std::span(bounce_->data(), piece));
                status != SectorStatus::Ok)
                return status;
        }
        return SectorStatus::Ok;
    }

    SectorStatus sync() override {
        if (::fdatasync(fd_.get()) != 0)
            return write_status_for_errno(errno);
        return SectorStatus::Ok;
    }

    // Each direct write waits for the card: 2 MiB runs took 0.73x the wall
    // time of 512 KiB ones on a loop device, 2 GiB.
    size_t run_bytes() const override { return direct() ? 2 * 1024 * 1024 : default_run_bytes; }

private:
    bool direct() const { return bounce_.has_value(); }

    SectorStatus read_fully(uint64_t offset, std::span<uint8_t> data) {
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t got =
                ::pread(fd_.get(), data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return read_status_for_errno(errno);
            if (got == 0)
                return SectorStatus::Error;  // the image shrank under us
            done += static_cast<size_t>(got);
        }
        return SectorStatus::Ok;
    }

    SectorStatus write_fully(uint64_t offset, std::span<const uint8_t> data) {
        if (bound_) {
            if (const int error = bound_->before_write(data.size()); error != 0)
                return write_status_for_errno(error);
        }
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t put =
                ::pwrite(fd_.get(), data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0 && errno == EINVAL && direct() && leave_direct_io())
                continue;
            if (put <= 0)
                return put < 0 ? write_status_for_errno(errno) : SectorStatus::Error;
            done += static_cast<size_t>(put);
        }
        if (bound_)
            bound_->wrote(offset, data.size());
        return SectorStatus::Ok;
    }

    // A device that refuses a direct write it should take goes on through
    // the page cache, within the bound.
    bool leave_direct_io() {
        const int flags = fcntl(fd_.get(), F_GETFL);
        if (flags < 0 || fcntl(fd_.get(), F_SETFL, flags & ~O_DIRECT) != 0)
            return false;
        bounce_.reset();
        bound_.emplace(fd_.get());
        return true;
    }

    OwnedFd fd_;
    uint64_t size_;
    bool read_only_;
    std::optional<host::AlignedBuffer> bounce_;  // while the card is written with direct I/O
    std::optional<WritebackBound> bound_;  // a block device written through the page cache
};

bool may_only_read(int error) { return error == EACCES || error == EROFS || error == EPERM; }

int open_with_retry(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A file or device node without any write permission bit is a
// write-protected card, for root too, whom the bits would not stop.
bool write_protected_by_mode(const struct stat& info) { return (info.st_mode & 0222) == 0; }

// A block device is opened exclusively: the kernel then refuses it while
// it is mounted (EBUSY).
int open_image_fd(const std::string& path, const struct stat& info, bool& read_only) {
    // On Linux, O_EXCL without O_CREAT has a defined meaning for block devices only, so a regular
    // file gets no flag.
    const int exclusive = S_ISBLK(info.st_mode) ? O_EXCL : 0;
    read_only = write_protected_by_mode(info);
    if (!read_only) {
        const int fd = open_with_retry(path, O_RDWR | exclusive);
        // Only a refusal of write access leads to the second, read-only open; EBUSY, for one, goes
        // back to the caller with errno intact.
        if (fd >= 0 || !may_only_read(errno))
            return fd;
        read_only = true;
    }
    return open_with_retry(path, O_RDONLY | exclusive);
}

}  // namespace

// An flock lock belongs to the open file description, so a second open of the same card conflicts
// even within one process.
bool lock_card(int fd) {
    int result;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0 || errno != EWOULDBLOCK;
}

bool card_locked_elsewhere(const std::string& path) {
    // Opened without O_EXCL, which would run into the same EBUSY that led here. A lock won by this
    // trial ends when fd closes on return, and a path that cannot be opened counts as not locked.
    const OwnedFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    return fd.valid() && !lock_card(fd.get());
}

ImageOpening open_image(const std::string& path, uint64_t offset, uint64_t bytes) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {nullptr, errno};
    const bool block_device = S_ISBLK(info.st_mode);
    if (!block_device && !S_ISREG(info.st_mode))
        return {nullptr, S_ISDIR(info.st_mode) ? EISDIR : ENODEV};
    bool read_only = false;
    OwnedFd fd(open_image_fd(path, info, read_only));
    if (!fd.valid()) {
        const int error = errno;
        return {nullptr, error == EBUSY && card_locked_elsewhere(path) ? EWOULDBLOCK : error};
    }
    if (!lock_card(fd.get()))
        return {nullptr, EWOULDBLOCK};
    uint64_t size = 0;
    if (block_device) {
        if (::ioctl(fd.get(), BLKGETSIZE64, &size) != 0)
            return {nullptr, errno};
    } else {
        struct stat opened {};
        if (::fstat(fd.get(), &opened) != 0)
            return {nullptr, errno};
        size = static_cast<uint64_t>(opened.st_size);
    }
    return {host::image_device(std::make_unique<CardFile>(std::move(fd), size, read_only, block_device), offset, bytes),
            0};
}

}  // namespace pc::posix
