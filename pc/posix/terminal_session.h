#pragma once
// The terminal for the length of one run: quiet while the program runs
// (see quiet_modes), and given back to its user at every end. When an
// ending signal comes (SIGTERM, SIGHUP), the modes go back at once, from
// the signal's handler (see ending_signals.h); the screen view puts the
// rest right (rendition, cursor) when the run winds down.

#include <optional>
#include <termios.h>

#include "pc/posix/ending_signals.h"
#include "pc/posix/terminal.h"

namespace pc::host {

class TerminalSession {
public:
    // Leaves the modes alone when the run is not in the terminal's
    // foreground: changing them would stop the job. One at a time.
    explicit TerminalSession(const Terminal& terminal);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool modes_changed() const { return user_modes_.has_value(); }

private:
    const Terminal& terminal_;
    std::optional<termios> user_modes_;
    std::optional<EndingAction> give_modes_back_;
};

}  // namespace pc::host
