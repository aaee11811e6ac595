#pragma once
// Staging a moment inside a run of a built program: the preloaded write
// stop (write_stop_preload.cpp) counts the program's writes to its card
// and stops the program with SIGSTOP, or kills it, before the k-th one.
// A clean run with `at` 0 gives the count, from which a test picks k. Or
// it stops the program once it holds the card's lock: its start-up checks
// of the card are over, and no request has reached the card yet.

#include <sys/types.h>

#include <string>
#include <vector>

namespace support {

struct WriteStop {
    std::string card;        // the image, device or mounted directory
    long at = 0;             // the write to stop before, from 1; 0: only count
    bool kill = false;       // SIGKILL instead of SIGSTOP
    std::string count_file;  // where the count is kept; empty: not kept
    bool at_lock = false;    // SIGSTOP, once, right after the card's lock is taken

    // "NAME=value" strings that put the stop into the program's environment.
    std::vector<std::string> environment() const;
};

// The count that a run with `count_file` left; -1 when there is none.
long counted_writes(const std::string& count_file);

// Whether process `pid` is stopped now; waits for it, with a limit.
bool wait_until_stopped(pid_t pid);
// Whether process `pid` has `signal` set to be ignored.
bool ignores_signal(pid_t pid, int signal);
// The threads of process `pid` (/proc/PID/task), as it stands stopped.
int thread_count(pid_t pid);

}  // namespace support
