/*
 * Finds the program's terminal, asks it for its size and cursor position, and changes its modes
 * for a while. A Terminal owns a descriptor of its own, separate from the one it was found
 * through. Both the cursor query and TerminalSession save the modes, set altered ones and put the
 * saved ones back. TerminalSession also leaves a copy in the file-wide `user`, from which the
 * ending action restores them inside a signal handler.
 */
#include "pc/posix/terminal.h"

#include "pc/base/unexamined.h"
#include "pc/posix/file_descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace pc::posix {

namespace {

using Clock = std::chrono::steady_clock;

int milliseconds_until(Clock::time_point deadline) {
    // Rounds down, so with 0.6 ms left the result is 0 and the caller's wait is over.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits up to `timeout_ms` for `fd` to become ready for `events`.
bool ready(int fd, short events, int timeout_ms) {
    struct pollfd entry {fd, events, 0};
    const int n = ::poll(&entry, 1, timeout_ms);
    // A hang-up or error without the asked event counts as not ready, and so does a poll cut short
    // by a signal.
    return n > 0 && (entry.revents & events) != 0;
}

// What the session's ending action needs, where the signal handler can reach it.
struct UserModes {
    int fd = -1;
    termios modes{};
};

// One record for the whole process, which is why two sessions may not overlap.
UserModes user;

// tcsetattr is async-signal-safe, so the handler may call it.
void give_modes_back() { tcsetattr(user.fd, TCSANOW, &user.modes); }

std::string read_available(int fd) {
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

}  // namespace

std::optional<Terminal> Terminal::behind(int fd) {
    if (!isatty(fd))
        return std::nullopt;
    if (const char* name = ttyname(fd)) {
        OwnedFd opened(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (opened.valid())
            return Terminal(std::move(opened));
    }
    // Asks for a number of 3 or more, so the copy never fills a closed standard handle.
    OwnedFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
    if (!copy.valid())
        return std::nullopt;
    return Terminal(std::move(copy));
}

std::optional<Terminal> Terminal::of_program() {
    for (int fd : {1, 2, 0}) {
        if (std::optional<Terminal> terminal = behind(fd))
            return terminal;
    }
    OwnedFd controlling(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!controlling.valid())
        return std::nullopt;
    return Terminal(std::move(controlling));
}

// tcgetpgrp gives -1 for a terminal that is not the controlling one, which matches no process
// group.
bool Terminal::in_foreground() const { return tcgetpgrp(fd()) == getpgrp(); }

std::optional<termios> Terminal::modes() const {
    termios modes{};
    if (tcgetattr(fd(), &modes) != 0)
        return std::nullopt;
    return modes;
}

void Terminal::set_modes(const termios& modes) const {
    while (tcsetattr(fd(), TCSANOW, &modes) != 0 && errno == EINTR) {
    }
}

void Terminal::write_all(std::string_view bytes) const { output_may_be_lost(pc::posix::write_all(fd(), bytes)); }

std::optional<host::CursorReport> Terminal::cursor_position(std::chrono::milliseconds timeout) const {
    const std::optional<termios> saved = modes();
    if (!saved)
        return std::nullopt;
    termios asking = *saved;
    asking.c_lflag &= ~(ICANON | ECHO | ECHONL);
    // With both at 0 a read returns at once with what is there; the waiting is left to poll, which
    // knows the deadline.
    asking.c_cc[VMIN] = 0;
    asking.c_cc[VTIME] = 0;
    set_modes(asking);
    write_all(host::cursor_position_query);
    const Clock::time_point deadline = Clock::now() + timeout;
    std::string input;
    std::optional<host::CursorReport> report;
    while (!report) {
        const int left = milliseconds_until(deadline);
        if (left == 0 || !ready(fd(), POLLIN, left))
            break;
        const std::string more = read_available(fd());
        if (more.empty())
            break;  // a terminal that cannot be read gives no answer
        // The answer may come in pieces, so the search runs again over everything read so far. The
        // deadline is not moved by new input.
        input += more;
        report = host::find_cursor_report(input);
    }
    set_modes(*saved);
    return report;
}

termios quiet_modes(termios modes) {
    modes.c_lflag &= ~(ECHO | ECHONL);
    modes.c_lflag |= NOFLSH;
    return modes;
}

termios key_modes(termios modes) {
    // Without ICANON a key arrives before Enter is pressed; without IEXTEN, Ctrl-V is passed on
    // instead of quoting the next key.
    modes.c_lflag &= ~(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    // With ICRNL off, Enter arrives as CR (13), not as LF (10).
    modes.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

std::optional<host::ScreenGeometry> terminal_size(int fd) {
    struct winsize size {};
    // Some terminals answer the call but report 0 columns or rows; that counts as no size.
    if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return std::nullopt;
    return host::ScreenGeometry{size.ws_col, size.ws_row};
}

bool write_all(int fd, std::string_view bytes) {
    const auto data = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return write_fully(fd, data) == data.size();
}

TerminalSession::TerminalSession(const Terminal& terminal) : terminal_(terminal) {
    if (terminal.in_foreground())
        user_modes_ = terminal.modes();
    if (!user_modes_)
        return;
    // Filled before the action is registered, and the action registered before the modes change: a
    // signal at any point then finds valid modes to restore.
    user = {terminal.fd(), *user_modes_};
    give_modes_back_.emplace(give_modes_back);
    terminal.set_modes(quiet_modes(*user_modes_));
}

TerminalSession::~TerminalSession() {
    if (!user_modes_)
        return;
    // The action is withdrawn while the terminal's descriptor is still open. The session holds
    // only a reference, so the Terminal must outlive it.
    give_modes_back_.reset();
    terminal_.set_modes(*user_modes_);
}

}  // namespace pc::posix
