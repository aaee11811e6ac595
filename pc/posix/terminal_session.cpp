#include "pc/posix/terminal_session.h"

namespace pc::host {

namespace {

// What the ending action needs, where the signal handler can reach it.
struct UserModes {
    int fd = -1;
    termios modes{};
};

UserModes user;

void give_modes_back() { tcsetattr(user.fd, TCSANOW, &user.modes); }

}  // namespace

TerminalSession::TerminalSession(const Terminal& terminal) : terminal_(terminal) {
    if (terminal.in_foreground())
        user_modes_ = terminal.modes();
    if (!user_modes_)
        return;
    user = {terminal.fd(), *user_modes_};
    give_modes_back_.emplace(give_modes_back);
    terminal.set_modes(quiet_modes(*user_modes_));
}

TerminalSession::~TerminalSession() {
    if (!user_modes_)
        return;
    give_modes_back_.reset();
    terminal_.set_modes(*user_modes_);
}

}  // namespace pc::host
