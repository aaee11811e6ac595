#pragma once
// The signals of a run.
//
// SIGTERM and SIGHUP (kill, a closed terminal window or ssh connection) end
// a run cleanly. For the length of a run one handler serves both; a signal
// that is ignored when the run starts stays ignored. The handler records the
// signal and runs the ending actions (pc/host/ending_actions.h), and nothing else.
// The run's own flow sees ending_signal() and winds down: the kernel
// answers the data file's writes as a full card would, so that a fill
// closes its file through its own "Disk full" end, and a key prompt stops
// waiting. Once the run is over and everything is put back, the host ends
// the process by that same signal, so that the shell sees it.
//
// Break keys do not stop a run: SIGINT and SIGQUIT are ignored while the
// program runs and the user's dispositions put back at its end. A lost
// standard output (SIGPIPE) is not a failure either.

#include <csignal>

#include "pc/host/ending_actions.h"

namespace pc::host {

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
};

}  // namespace pc::host
