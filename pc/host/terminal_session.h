#pragma once
// The terminal for the length of one run: quiet while the program runs
// (see quiet_modes), and given back to its user at every end, also when a
// signal ends the run (SIGTERM, SIGHUP): the handler restores the modes,
// resets what the screen view may have left (scroll region, rendition,
// hidden cursor) and raises the signal again with the user's disposition.

#include <csignal>
#include <optional>
#include <termios.h>

#include "pc/host/terminal.h"

namespace pc::host {

class TerminalSession {
public:
    // Leaves the modes alone when the run is not in the terminal's
    // foreground: changing them would stop the job.
    explicit TerminalSession(const Terminal& terminal);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool modes_changed() const { return user_modes_.has_value(); }

    // The screen view's part: that it has written to the screen, and when a
    // frame (which may set a scroll region) is being written.
    static void screen_written();
    static void frame_begins();
    static void frame_ends();

private:
    const Terminal& terminal_;
    std::optional<termios> user_modes_;
};

}  // namespace pc::host
