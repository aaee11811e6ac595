#pragma once
// Break keys do not stop a run: Ctrl-C and Ctrl-Break are ignored while
// the program runs (a console control handler that takes them), and the
// console's own handling is back at its end. Closing the console window,
// logging off and shutting down stay with Windows' default, which ends
// the process: their handler would run on a thread of its own, beside the
// run's writes.

namespace pc::windows {

class BreakKeysIgnored {
public:
    BreakKeysIgnored();
    ~BreakKeysIgnored();
    BreakKeysIgnored(const BreakKeysIgnored&) = delete;
    BreakKeysIgnored& operator=(const BreakKeysIgnored&) = delete;
};

}  // namespace pc::windows
