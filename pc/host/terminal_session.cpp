/*
 * Sets quiet terminal modes for the life of a session and puts the user's modes back when it ends,
 * through the destructor or through a handler for SIGTERM and SIGHUP. The handler cannot reach the
 * session object, so the constructor copies what it needs into one record shared by the whole
 * file; two sessions at once would overwrite each other's. The frame and screen calls only set
 * flags there, which choose the escape sequences the handler writes.
 */
#include "pc/host/terminal_session.h"

#include <unistd.h>

namespace pc::host {

namespace {

constexpr int rescued_signals[] = {SIGTERM, SIGHUP};

// What the signal handler needs, kept where it can reach it safely.
struct Rescue {
    volatile sig_atomic_t armed = 0;
    volatile sig_atomic_t screen_written = 0;
    volatile sig_atomic_t in_frame = 0;
    int fd = -1;
    bool restore_modes = false;
    termios modes{};
    struct sigaction user_actions[std::size(rescued_signals)]{};
    bool installed[std::size(rescued_signals)]{};
};

Rescue rescue;

void write_raw(const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(rescue.fd, bytes, size);
        if (n <= 0)
            return;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

// CAN ends a sequence cut off mid-frame; ESC [ r lifts a scroll region.
void restore_in_handler() {
    if (rescue.screen_written) {
        static constexpr char mid_frame[] = "\x18\x1b[r\x1b[0m\x1b[?25h";
        static constexpr char between_frames[] = "\x1b[0m\x1b[?25h";
        if (rescue.in_frame)
            write_raw(mid_frame, sizeof mid_frame - 1);
        else
            write_raw(between_frames, sizeof between_frames - 1);
    }
    if (rescue.restore_modes)
        tcsetattr(rescue.fd, TCSANOW, &rescue.modes);
}

void on_ending_signal(int signal) {
    if (rescue.armed) {
        // Both signals are blocked while the handler runs; if the other one follows, it finds this
        // cleared and does not restore twice.
        rescue.armed = 0;
        restore_in_handler();
    }
    for (size_t i = 0; i < std::size(rescued_signals); ++i) {
        if (rescued_signals[i] == signal)
            sigaction(signal, &rescue.user_actions[i], nullptr);
    }
    // The signal is still blocked here, so it stays pending until the handler returns and then
    // meets the user's own action, put back just above.
    raise(signal);
}

void install_handlers() {
    for (size_t i = 0; i < std::size(rescued_signals); ++i) {
        struct sigaction current {};
        sigaction(rescued_signals[i], nullptr, &current);
        // An ignored signal does not end the run, so it needs no rescue.
        if (current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = on_ending_signal;
        sigemptyset(&action.sa_mask);
        for (int other : rescued_signals)
            sigaddset(&action.sa_mask, other);
        sigaction(rescued_signals[i], &action, &rescue.user_actions[i]);
        rescue.installed[i] = true;
    }
}

void remove_handlers() {
    for (size_t i = 0; i < std::size(rescued_signals); ++i) {
        if (rescue.installed[i])
            sigaction(rescued_signals[i], &rescue.user_actions[i], nullptr);
        rescue.installed[i] = false;
    }
}

}  // namespace

TerminalSession::TerminalSession(const Terminal& terminal) : terminal_(terminal) {
    // Outside the foreground the modes are neither read nor changed, and with this empty neither
    // the handler nor the destructor sets any.
    if (terminal.in_foreground())
        user_modes_ = terminal.modes();
    rescue.fd = terminal.fd();
    rescue.restore_modes = user_modes_.has_value();
    if (user_modes_)
        rescue.modes = *user_modes_;
    rescue.screen_written = 0;
    rescue.in_frame = 0;
    install_handlers();
    // Armed once the record is complete but before the modes change, so a signal at any point
    // after the change finds what to put back.
    rescue.armed = 1;
    if (user_modes_)
        terminal.set_modes(quiet_modes(*user_modes_));
}

TerminalSession::~TerminalSession() {
    rescue.armed = 0;
    remove_handlers();
    if (user_modes_)
        terminal_.set_modes(*user_modes_);
}

void TerminalSession::screen_written() { rescue.screen_written = 1; }
void TerminalSession::frame_begins() { rescue.in_frame = 1; }
void TerminalSession::frame_ends() { rescue.in_frame = 0; }

}  // namespace pc::host
