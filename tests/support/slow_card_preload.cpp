// Preloaded into a built program by the tests (LD_PRELOAD): a card that
// receives nothing until the program asks, so that a test can see how much
// of what the program wrote the system holds for it and the card has not
// received. It keeps, for each file of the card, the byte ranges written
// since they were last synced: a write adds its range (one through O_DIRECT
// goes to the card at once and adds none); sync_file_range that writes and
// waits takes its range off, fsync and fdatasync take the file's all off, syncfs the card's.
// The largest sum ever held goes to a report file; a run that holds more
// than the bound is killed (SIGKILL) on the spot. The card may also be one
// that takes no direct I/O, as some devices are.
//
//   CARDPREP_SLOW_CARD           the card's path, as /proc/self/fd shows it:
//                                a device, an image, or a mounted directory
//   CARDPREP_SLOW_CARD_BOUND     the bytes it may hold; 0 or unset: no bound
//   CARDPREP_SLOW_CARD_REPORT    a file that holds the largest sum seen
//   CARDPREP_SLOW_CARD_NO_DIRECT 1: O_DIRECT is refused (EINVAL)
//
// Only system calls and fixed tables here: it runs inside the program's
// own write paths.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/preloaded_card.h"
#include <algorithm>

namespace {

namespace preloaded = support::preloaded;
using preloaded::next;

struct Range {
    uint64_t begin = 0;
    uint64_t end = 0;
};

constexpr size_t most_ranges = 4096;
constexpr size_t most_files = 8;

// A file of the card and the ranges it holds unsynced, in order, apart.
struct HeldFile {
    dev_t device = 0;
    ino_t inode = 0;
    size_t count = 0;
    Range ranges[most_ranges];
};

struct Card {
    bool loaded = false;
    preloaded::CardPath path;
    uint64_t bound = 0;
    bool no_direct = false;
    int report_fd = -1;
    uint64_t most_held = 0;
    bool report_written = false;
    size_t file_count = 0;
    HeldFile files[most_files];
};

Card card;

using PwriteFunction = ssize_t (*)(int, const void*, size_t, off_t);

void load() {
    if (card.loaded)
        return;
    card.loaded = true;
    card.path.take(std::getenv("CARDPREP_SLOW_CARD"));
    if (const char* bound = std::getenv("CARDPREP_SLOW_CARD_BOUND"))
        card.bound = std::strtoull(bound, nullptr, 10);
    if (const char* no_direct = std::getenv("CARDPREP_SLOW_CARD_NO_DIRECT"))
        card.no_direct = std::strcmp(no_direct, "1") == 0;
    if (const char* report = std::getenv("CARDPREP_SLOW_CARD_REPORT"))
        card.report_fd = ::open(report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

// The card itself, or a file under the directory that it names.
bool on_the_card(int fd) {
    load();
    return fd != card.report_fd && preloaded::place_of(fd, card.path) != preloaded::Place::Elsewhere;
}

HeldFile* held_file(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return nullptr;
    for (size_t i = 0; i < card.file_count; ++i) {
        if (card.files[i].device == status.st_dev && card.files[i].inode == status.st_ino)
            return &card.files[i];
    }
    if (card.file_count == most_files)
        return nullptr;
    HeldFile& file = card.files[card.file_count++];
    file.device = status.st_dev;
    file.inode = status.st_ino;
    return &file;
}

// Takes [begin, end) off the file's ranges.
void take_off(HeldFile& file, uint64_t begin, uint64_t end) {
    Range kept[most_ranges];
    size_t count = 0;
    for (size_t i = 0; i < file.count; ++i) {
        const Range range = file.ranges[i];
        if (range.end <= begin || end <= range.begin) {
            kept[count++] = range;
            continue;
        }
        if (range.begin < begin && count < most_ranges)
            kept[count++] = {range.begin, begin};
        if (end < range.end && count < most_ranges)
            kept[count++] = {end, range.end};
    }
    std::memcpy(file.ranges, kept, count * sizeof(Range));
    file.count = count;
}

// Adds [begin, end), merged with the ranges it touches.
void add(HeldFile& file, uint64_t begin, uint64_t end) {
    take_off(file, begin, end);
    size_t at = 0;
    while (at < file.count && file.ranges[at].end < begin)
        ++at;
    if (at < file.count && file.ranges[at].end == begin) {
        file.ranges[at].end = end;
        if (at + 1 < file.count && file.ranges[at + 1].begin == end) {
            file.ranges[at].end = file.ranges[at + 1].end;
            std::memmove(&file.ranges[at + 1], &file.ranges[at + 2], (file.count - at - 2) * sizeof(Range));
            --file.count;
        }
        return;
    }
    if (at < file.count && file.ranges[at].begin == end) {
        file.ranges[at].begin = begin;
        return;
    }
    if (file.count == most_ranges)
        return;
    std::memmove(&file.ranges[at + 1], &file.ranges[at], (file.count - at) * sizeof(Range));
    file.ranges[at] = {begin, end};
    ++file.count;
}

uint64_t held() {
    uint64_t sum = 0;
    for (size_t i = 0; i < card.file_count; ++i)
        for (size_t r = 0; r < card.files[i].count; ++r)
            sum += card.files[i].ranges[r].end - card.files[i].ranges[r].begin;
    return sum;
}

void record(uint64_t now_held) {
    if (now_held <= card.most_held && card.report_written)
        return;
    card.most_held = std::max(card.most_held, now_held);
    card.report_written = true;
    if (card.report_fd >= 0) {
        char text[32];
        const int length = std::snprintf(text, sizeof text, "%llu\n", static_cast<unsigned long long>(now_held));
        static const PwriteFunction real = next<PwriteFunction>("pwrite");
        (void)::ftruncate(card.report_fd, 0);
        (void)real(card.report_fd, text, static_cast<size_t>(length), 0);
    }
    if (card.bound != 0 && now_held > card.bound)
        ::raise(SIGKILL);
}

void wrote(int fd, off_t offset, ssize_t bytes) {
    if (bytes <= 0 || !on_the_card(fd))
        return;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_DIRECT)) {
        record(held());
        return;
    }
    HeldFile* file = held_file(fd);
    if (!file)
        return;
    add(*file, static_cast<uint64_t>(offset), static_cast<uint64_t>(offset) + static_cast<uint64_t>(bytes));
    record(held());
}

void synced(int fd) {
    if (!on_the_card(fd))
        return;
    if (HeldFile* file = held_file(fd))
        file->count = 0;
}

off_t position(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

using FcntlFunction = int (*)(int, int, ...);

// fcntl with its one argument, an integer or a pointer as `command` wants.
int forward_fcntl(FcntlFunction real, int fd, int command, va_list arguments) {
    switch (command) {
    case F_GETFD:
    case F_GETFL:
    case F_GETOWN:
    case F_GETSIG:
    case F_GETLEASE:
    case F_GETPIPE_SZ:
    case F_GET_SEALS:
        return real(fd, command);
    case F_SETFD:
    case F_SETFL:
    case F_DUPFD:
    case F_DUPFD_CLOEXEC:
    case F_SETOWN:
    case F_SETSIG:
    case F_SETLEASE:
    case F_NOTIFY:
    case F_SETPIPE_SZ:
    case F_ADD_SEALS:
        return real(fd, command, va_arg(arguments, int));
    default:
        return real(fd, command, va_arg(arguments, void*));
    }
}

int fcntl_on_card(const char* name, int fd, int command, va_list arguments) {
    static const FcntlFunction real_fcntl = next<FcntlFunction>("fcntl");
    static const FcntlFunction real_fcntl64 = next<FcntlFunction>("fcntl64");
    const FcntlFunction real = std::strcmp(name, "fcntl") == 0 ? real_fcntl : real_fcntl64;
    if (command == F_SETFL) {
        va_list copy;
        va_copy(copy, arguments);
        const int flags = va_arg(copy, int);
        va_end(copy);
        if ((flags & O_DIRECT) && on_the_card(fd) && card.no_direct) {
            errno = EINVAL;
            return -1;
        }
    }
    return forward_fcntl(real, fd, command, arguments);
}

}  // namespace

extern "C" {

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    static const PwriteFunction real = next<PwriteFunction>("pwrite");
    const ssize_t written = real(fd, data, size, offset);
    wrote(fd, offset, written);
    return written;
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
    static const PwriteFunction real = next<PwriteFunction>("pwrite64");
    const ssize_t written = real(fd, data, size, offset);
    wrote(fd, offset, written);
    return written;
}

ssize_t write(int fd, const void* data, size_t size) {
    using WriteFunction = ssize_t (*)(int, const void*, size_t);
    static const WriteFunction real = next<WriteFunction>("write");
    const off_t at = on_the_card(fd) ? position(fd) : 0;
    const ssize_t written = real(fd, data, size);
    wrote(fd, at, written);
    return written;
}

ssize_t writev(int fd, const iovec* pieces, int count) {
    using WritevFunction = ssize_t (*)(int, const iovec*, int);
    static const WritevFunction real = next<WritevFunction>("writev");
    const off_t at = on_the_card(fd) ? position(fd) : 0;
    const ssize_t written = real(fd, pieces, count);
    wrote(fd, at, written);
    return written;
}

int fcntl(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    const int result = fcntl_on_card("fcntl", fd, command, arguments);
    va_end(arguments);
    return result;
}

int fcntl64(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    const int result = fcntl_on_card("fcntl64", fd, command, arguments);
    va_end(arguments);
    return result;
}

int sync_file_range(int fd, off64_t offset, off64_t bytes, unsigned int flags) {
    using SyncRangeFunction = int (*)(int, off64_t, off64_t, unsigned int);
    static const SyncRangeFunction real = next<SyncRangeFunction>("sync_file_range");
    const int result = real(fd, offset, bytes, flags);
    constexpr unsigned written = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    if (result == 0 && (flags & written) == written && on_the_card(fd)) {
        if (HeldFile* file = held_file(fd)) {
            const uint64_t begin = static_cast<uint64_t>(offset);
            take_off(*file, begin, bytes == 0 ? UINT64_MAX : begin + static_cast<uint64_t>(bytes));
        }
    }
    return result;
}

// The whole file system of the card, and so every file of it.
int syncfs(int fd) {
    using SyncFunction = int (*)(int);
    static const SyncFunction real = next<SyncFunction>("syncfs");
    const int result = real(fd);
    if (result == 0 && on_the_card(fd)) {
        for (size_t i = 0; i < card.file_count; ++i)
            card.files[i].count = 0;
    }
    return result;
}

int fsync(int fd) {
    using SyncFunction = int (*)(int);
    static const SyncFunction real = next<SyncFunction>("fsync");
    const int result = real(fd);
    if (result == 0)
        synced(fd);
    return result;
}

int fdatasync(int fd) {
    using SyncFunction = int (*)(int);
    static const SyncFunction real = next<SyncFunction>("fdatasync");
    const int result = real(fd);
    if (result == 0)
        synced(fd);
    return result;
}

}
