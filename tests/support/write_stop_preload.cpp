// Preloaded into a built program by the tests (LD_PRELOAD), so that a test
// can act at an exact moment inside a run instead of guessing one: it
// counts the program's writes to one card (an image, a device, or any file
// under a directory drive) and, before the k-th of them, stops the program
// with SIGSTOP or kills it with SIGKILL, as a power cut would. Or it stops
// the program once, right after it has taken the card's lock (flock), when
// its start-up checks of the card are over and no request has reached it.
//
//   CARDPREP_WRITE_STOP_CARD   the card's path, as /proc/self/fd shows it
//   CARDPREP_WRITE_STOP_AT     k, from 1; unset or 0: only count
//   CARDPREP_WRITE_STOP_LOCK   "1": stop after the lock as well
//   CARDPREP_WRITE_STOP_SIGNAL "STOP" (default) or "KILL"
//   CARDPREP_WRITE_STOP_COUNT  a file that holds, after every counted
//                              write, the count so far
//
// Only system calls and fixed buffers here: it runs inside the program's
// own write paths.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/preloaded_card.h"

namespace {

namespace preloaded = support::preloaded;
using preloaded::next;
using preloaded::Place;

struct Plan {
    bool loaded = false;
    preloaded::CardPath card;
    long stop_at = 0;
    bool stop_at_lock = false;
    int signal = SIGSTOP;
    int count_fd = -1;
    long count = 0;
};

Plan plan;

using PwriteFunction = ssize_t (*)(int, const void*, size_t, off_t);
using WriteFunction = ssize_t (*)(int, const void*, size_t);
using WritevFunction = ssize_t (*)(int, const iovec*, int);
using FlockFunction = int (*)(int, int);

void load_plan() {
    if (plan.loaded)
        return;
    plan.loaded = true;
    plan.card.take(std::getenv("CARDPREP_WRITE_STOP_CARD"));
    if (const char* at = std::getenv("CARDPREP_WRITE_STOP_AT"))
        plan.stop_at = std::atol(at);
    if (const char* lock = std::getenv("CARDPREP_WRITE_STOP_LOCK"))
        plan.stop_at_lock = std::strcmp(lock, "1") == 0;
    if (const char* signal = std::getenv("CARDPREP_WRITE_STOP_SIGNAL"); signal && std::strcmp(signal, "KILL") == 0)
        plan.signal = SIGKILL;
    if (const char* count = std::getenv("CARDPREP_WRITE_STOP_COUNT"))
        plan.count_fd = ::open(count, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

// The card itself, a file on the directory drive that it names, or neither.
Place place_of(int fd) { return fd == plan.count_fd ? Place::Elsewhere : preloaded::place_of(fd, plan.card); }

bool on_the_card(int fd) { return place_of(fd) != Place::Elsewhere; }

void record_count() {
    if (plan.count_fd < 0)
        return;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%ld\n", plan.count);
    static const PwriteFunction real = next<PwriteFunction>("pwrite");
    (void)::ftruncate(plan.count_fd, 0);
    (void)real(plan.count_fd, text, static_cast<size_t>(length), 0);
}

// Called before each write; stops or kills the program at the planned one.
void before_write(int fd) {
    load_plan();
    if (!on_the_card(fd))
        return;
    ++plan.count;
    if (plan.count == plan.stop_at)
        ::raise(plan.signal);
}

void after_write(int fd) {
    if (on_the_card(fd))
        record_count();
}

// Counts the write around the real call.
template <class Function, class... Arguments>
ssize_t counted(Function real, int fd, Arguments... arguments) {
    before_write(fd);
    const ssize_t written = real(fd, arguments...);
    after_write(fd);
    return written;
}

}  // namespace

extern "C" {

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    static const PwriteFunction real = next<PwriteFunction>("pwrite");
    return counted(real, fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
    static const PwriteFunction real = next<PwriteFunction>("pwrite64");
    return counted(real, fd, data, size, offset);
}

ssize_t write(int fd, const void* data, size_t size) {
    static const WriteFunction real = next<WriteFunction>("write");
    return counted(real, fd, data, size);
}

ssize_t writev(int fd, const iovec* pieces, int count) {
    static const WritevFunction real = next<WritevFunction>("writev");
    return counted(real, fd, pieces, count);
}

int flock(int fd, int operation) {
    static const FlockFunction real = next<FlockFunction>("flock");
    static bool stopped = false;
    const int result = real(fd, operation);
    load_plan();
    if (result == 0 && (operation & LOCK_EX) && plan.stop_at_lock && !stopped && place_of(fd) == Place::Card) {
        stopped = true;
        ::raise(SIGSTOP);
    }
    return result;
}

}
