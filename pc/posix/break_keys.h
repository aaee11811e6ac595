#pragma once
// Break keys do not stop a run: SIGINT and SIGQUIT are ignored while the
// program runs and the user's dispositions put back at its end. A lost
// standard output (SIGPIPE) is not a failure either.

#include <csignal>

namespace pc::host {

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
