// The terminal side of the host on a real pseudo-terminal: the test holds
// the master end and plays the user and the terminal.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <thread>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "pc/posix/file_descriptor.h"
#include "pc/posix/signals.h"
#include "pc/posix/terminal.h"
#include "pc/posix/terminal_keyboard.h"
#include "tests/support/wait.h"

namespace pc::host {
namespace {

using namespace std::chrono_literals;

// Whether process `pid` waits in ppoll(2), system call 271.
bool waits_in_ppoll(pid_t pid) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    std::string number;
    return static_cast<bool>(syscall >> number) && number == "271";
}

class Pty : public ::testing::Test {
protected:
    void SetUp() override {
        master_.reset(posix_openpt(O_RDWR | O_NOCTTY));
        ASSERT_TRUE(master_.valid());
        ASSERT_EQ(grantpt(master_.get()), 0);
        ASSERT_EQ(unlockpt(master_.get()), 0);
        slave_.reset(::open(ptsname(master_.get()), O_RDWR | O_NOCTTY));
        ASSERT_TRUE(slave_.valid());
        ASSERT_EQ(tcgetattr(slave_.get(), &user_modes_), 0);
    }

    void type(const std::string& bytes) {
        ASSERT_EQ(::write(master_.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // What the terminal has been sent so far: a mark written behind it
    // comes out of the master after it, so reading up to the mark reads
    // it all, however late the terminal passes it on.
    std::string screen_bytes() {
        const std::string mark = "<end of what was sent>";
        if (::write(slave_.get(), mark.data(), mark.size()) != static_cast<ssize_t>(mark.size()))
            return "(the mark could not be written)";
        std::string bytes;
        char buffer[256];
        struct pollfd entry {master_.get(), POLLIN, 0};
        while (bytes.find(mark) == std::string::npos && ::poll(&entry, 1, 30000) > 0 && (entry.revents & POLLIN)) {
            const ssize_t n = ::read(master_.get(), buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
        const size_t at = bytes.find(mark);
        return at == std::string::npos ? bytes + "(no mark)" : bytes.substr(0, at);
    }

    // Types `bytes` once the keyboard has put the terminal in raw mode, so
    // that the terminal takes them under the modes of the key prompt.
    std::thread type_at_prompt(std::string bytes) {
        return std::thread([this, bytes] {
            if (support::wait_until([&] { return !(slave_modes().c_lflag & ICANON); }))
                type(bytes);
        });
    }

    termios slave_modes() {
        termios modes{};
        tcgetattr(slave_.get(), &modes);
        return modes;
    }

    void expect_user_modes() {
        const termios now = slave_modes();
        EXPECT_EQ(now.c_lflag, user_modes_.c_lflag);
        EXPECT_EQ(now.c_iflag, user_modes_.c_iflag);
        EXPECT_EQ(now.c_cc[VMIN], user_modes_.c_cc[VMIN]);
        EXPECT_EQ(now.c_cc[VTIME], user_modes_.c_cc[VTIME]);
    }

    // Runs `body` in a child whose controlling terminal, in the
    // foreground, is the pty's slave; the child's wait status.
    template <class Body>
    int in_foreground_child(Body body) {
        const pid_t child = fork();
        if (child == 0) {
            setsid();
            if (ioctl(slave_.get(), TIOCSCTTY, 0) != 0)
                _exit(90);
            _exit(body());
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    posix::OwnedFd master_;
    posix::OwnedFd slave_;
    termios user_modes_{};
};

TEST_F(Pty, AnEscapeSequenceIsOneKeyAndCtrlCIsAKey) {
    posix::TerminalKeyboard keyboard(slave_.get(), nullptr);
    std::thread typist = type_at_prompt("\x1b[15~\x03x");
    EXPECT_EQ(keyboard.read_key(), 0x1B);
    typist.join();
    EXPECT_EQ(keyboard.read_key(), 0x03);
    EXPECT_EQ(keyboard.read_key(), 'x');
    expect_user_modes();
    EXPECT_EQ(screen_bytes(), "") << "a key is read without echo";
}

TEST_F(Pty, KeysTypedBeforeThePromptAreDiscarded) {
    int screen_shown = 0;
    posix::TerminalKeyboard keyboard(slave_.get(), [&] { ++screen_shown; });
    type("early");
    keyboard.discard_waiting();
    std::thread typist = type_at_prompt("k");
    EXPECT_EQ(keyboard.read_key(), 'k');
    typist.join();
    EXPECT_GE(screen_shown, 1) << "the screen is brought up to date before the wait";
}

TEST_F(Pty, AHungUpTerminalEndsTheWait) {
    posix::TerminalKeyboard keyboard(slave_.get(), nullptr);
    master_.reset();
    EXPECT_EQ(keyboard.read_key(), 0x0D);
}

TEST(StreamKeyboard, EndOfInputEndsTheWait) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    posix::OwnedFd read_end(pipe_ends[0]);
    ::close(pipe_ends[1]);
    posix::StreamKeyboard keyboard(read_end.get());
    EXPECT_EQ(keyboard.read_key(), 0x0D);
}

TEST_F(Pty, CursorPositionFromTheTerminalsAnswer) {
    std::optional<posix::Terminal> terminal = posix::Terminal::behind(slave_.get());
    ASSERT_TRUE(terminal);
    type("ab\x1b[7;9R");
    const std::optional<CursorReport> report = terminal->cursor_position(2000ms);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->row, 7);
    EXPECT_EQ(report->column, 9);
    EXPECT_NE(screen_bytes().find("\x1b[6n"), std::string::npos);
    expect_user_modes();
}

TEST_F(Pty, NoCursorPositionFromATerminalThatDoesNotAnswer) {
    std::optional<posix::Terminal> terminal = posix::Terminal::behind(slave_.get());
    ASSERT_TRUE(terminal);
    EXPECT_EQ(terminal->cursor_position(20ms), std::nullopt);
    expect_user_modes();
}

TEST_F(Pty, TheSessionIsQuietAndGivesTheModesBack) {
    const int status = in_foreground_child([&] {
        std::optional<posix::Terminal> terminal = posix::Terminal::behind(slave_.get());
        if (!terminal || !terminal->in_foreground())
            return 91;
        {
            posix::TerminalSession session(*terminal);
            const termios during = *terminal->modes();
            if (!session.modes_changed() || (during.c_lflag & ECHO) || !(during.c_lflag & NOFLSH))
                return 92;
        }
        const termios after = *terminal->modes();
        return after.c_lflag == user_modes_.c_lflag ? 0 : 93;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The modes go back from the handler, in the middle of a key prompt's raw
// mode, before the run has wound down; the run then goes on to its end,
// which the signal ends.
TEST_F(Pty, AnEndingSignalGivesTheModesBackAtOnceAndTheRunGoesOn) {
    for (int signal : {SIGTERM, SIGHUP}) {
        const int status = in_foreground_child([&] {
            posix::EndingSignals ending;
            std::optional<posix::Terminal> terminal = posix::Terminal::behind(slave_.get());
            if (!terminal)
                return 91;
            {
                posix::TerminalSession session(*terminal);
                terminal->set_modes(posix::key_modes(*terminal->modes()));
                raise(signal);
                if (terminal->modes()->c_lflag != user_modes_.c_lflag || posix::ending_signal() != signal)
                    return 92;
            }
            ending.end_by_received_signal();
            return 93;
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signal << ", status " << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        expect_user_modes();
    }
}

// The key prompt's wait ends when an ending signal comes, also one that
// came before it, and the keyboard puts the modes back as for a key.
TEST_F(Pty, AnEndingSignalEndsTheKeyPrompt) {
    for (const bool before_the_wait : {true, false}) {
        SCOPED_TRACE(before_the_wait ? "a signal before the wait" : "a signal during the wait");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            posix::EndingSignals ending;
            posix::TerminalKeyboard keyboard(slave_.get(), nullptr);
            if (before_the_wait)
                raise(SIGTERM);
            const uint8_t key = keyboard.read_key();
            _exit(key == 0x0D && posix::ending_signal() == SIGTERM ? 0 : 91);
        }
        if (!before_the_wait) {
            EXPECT_TRUE(support::wait_until([&] { return waits_in_ppoll(child); })) << "no wait for a key";
            kill(child, SIGTERM);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        expect_user_modes();
    }
}

}  // namespace
}  // namespace pc::host
