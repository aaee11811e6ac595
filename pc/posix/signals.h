#pragma once
// The signals of a run.
//
// Every signal whose default disposition ends the process ends a run
// cleanly: SIGTERM and SIGHUP (kill, a closed terminal window or ssh
// connection), the user's and the timers' signals, SIGXCPU, the real-time
// signals, and a fault signal that another process sends. For the length
// of a run one handler serves them all; a signal that is ignored when the
// run starts stays ignored, and a fault of the program's own goes to the
// disposition of before. The handler records the signal and runs the
// ending actions (pc/host/ending_actions.h), and nothing else. The run's
// own flow sees ending_signal() and winds down: the kernel answers the
// data file's writes as a full card would, so that a fill closes its file
// through its own "Disk full" end, and a key prompt and a wait for the
// standard output to take more stop waiting. Once the run is over and
// everything is put back, the host ends the process by that same signal,
// so that the shell sees it.
//
// Break keys do not stop a run: SIGINT and SIGQUIT are ignored while the
// program runs and the user's dispositions put back at its end. A lost
// standard output (SIGPIPE) is not a failure either, and a file size limit
// (SIGXFSZ) is a write that fails: the run ends through that failure.

#include <csignal>

#include "pc/host/ending_actions.h"

namespace pc::posix {

class EndingSignals {
public:
    EndingSignals();
    // The dispositions of before, unless end_by_received_signal() ended the process.
    ~EndingSignals();
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // Ends the process by the signal received, under that signal's default
    // disposition; returns when none came.
    void end_by_received_signal();
};

// The ending signal received in this run; 0 while none has come. The word
// itself is for those that look at every block.
int ending_signal();
const volatile sig_atomic_t& ending_signal_word();

// Waits until `fd` has something to read (a byte, its end, an error);
// false when an ending signal comes first or has come already.
bool wait_for_input_unless_ending(int fd);
// Waits until `fd` takes more bytes (or has an error); false when an
// ending signal comes first or has come already. A WaitForRoom
// (file_descriptor.h) for what must not hold up the end of a run.
bool wait_for_room_unless_ending(int fd);

class BreakKeysIgnored {
public:
    BreakKeysIgnored();
    ~BreakKeysIgnored();
    BreakKeysIgnored(const BreakKeysIgnored&) = delete;
    BreakKeysIgnored& operator=(const BreakKeysIgnored&) = delete;

private:
    struct sigaction interrupt_{};
    struct sigaction quit_{};
    struct sigaction pipe_{};
    struct sigaction file_size_{};
};

}  // namespace pc::posix
