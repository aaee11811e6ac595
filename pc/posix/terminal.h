#pragma once
// The terminal the program runs in: its size, its modes, the
// cursor-position query, and the frames of the screen view; and the
// terminal for the length of one run, quiet while the program runs and
// given back to its user at every end.

#include <chrono>
#include <optional>
#include <string_view>
#include <termios.h>

#include "pc/base/unexamined.h"
#include "pc/host/terminal_geometry.h"
#include "pc/host/terminal_view.h"
#include "pc/posix/file_descriptor.h"
#include "pc/posix/signals.h"

namespace pc::posix {

// The window size of the terminal behind `fd`; none when `fd` is not a
// terminal or the terminal reports no size.
std::optional<host::ScreenGeometry> terminal_size(int fd);

class Terminal {
public:
    // The terminal of standard output, else of standard error or standard
    // input, else the controlling terminal; none when there is none.
    static std::optional<Terminal> of_program();
    // The terminal behind `fd`, opened for reading and writing.
    static std::optional<Terminal> behind(int fd);

    int fd() const { return fd_.get(); }
    std::optional<host::ScreenGeometry> size() const { return terminal_size(fd()); }
    // Changing the modes of a terminal from a background job would stop it.
    bool in_foreground() const;
    std::optional<termios> modes() const;
    void set_modes(const termios& modes) const;
    void write_all(std::string_view bytes) const;

    // Where the terminal's cursor stands, from its answer to CSI 6n; none
    // when no answer comes within `timeout`. Keys typed before the answer
    // are consumed with it. Needs the terminal in the foreground.
    std::optional<host::CursorReport> cursor_position(std::chrono::milliseconds timeout) const;

private:
    explicit Terminal(OwnedFd fd) : fd_(std::move(fd)) {}
    OwnedFd fd_;
};

// The modes for a run at the console: typed keys are not echoed, so that
// nothing but the program's output reaches the screen, and a break key
// (whose signal the run ignores) does not flush output on its way.
termios quiet_modes(termios modes);

// The modes for reading one key: no line editing, no echo, no signals
// from Ctrl-C or Ctrl-\, no flow control; each byte as it comes.
termios key_modes(termios modes);

// Writes all of `bytes` to `fd`; false when the descriptor fails.
bool write_all(int fd, std::string_view bytes);

// The screen view's frames to the terminal behind a file descriptor.
class FdTerminalSink final : public host::TerminalSink {
public:
    explicit FdTerminalSink(int fd) : fd_(fd) {}
    // A terminal that has gone away takes no more frames; the run goes on.
    void write(std::string_view frame) override { output_may_be_lost(write_all(fd_, frame)); }

private:
    int fd_;
};

// The terminal's modes for one run: quiet_modes() while the program runs.
// When an ending signal comes (SIGTERM, SIGHUP), the modes go back at once,
// from the signal's handler (see signals.h); the screen view puts the rest
// right (rendition, cursor) when the run winds down.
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
    std::optional<host::EndingAction> give_modes_back_;
};

}  // namespace pc::posix
