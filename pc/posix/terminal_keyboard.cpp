/*
 * Reads one key for a prompt, from a terminal or from a plain stream. Both keyboards first wait
 * for input in a way that an ending signal cuts short, and both answer CR when no byte comes. The
 * terminal one also switches to key modes around the read and gathers a whole escape sequence.
 */
#include "pc/posix/terminal_keyboard.h"

#include <cerrno>
#include <optional>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "pc/host/key_sequence.h"
#include "pc/posix/signals.h"
#include "pc/posix/terminal.h"

namespace pc::posix {

namespace {

constexpr uint8_t carriage_return = 0x0D;

std::optional<uint8_t> read_byte(int fd) {
    for (;;) {
        uint8_t byte = 0;
        const ssize_t n = ::read(fd, &byte, 1);
        if (n == 1)
            return byte;
        // Only an interrupted read is tried again; end of input and other errors give none.
        if (!(n < 0 && errno == EINTR))
            return std::nullopt;
    }
}

bool byte_within(int fd, std::chrono::milliseconds gap) {
    struct pollfd entry {fd, POLLIN, 0};
    return ::poll(&entry, 1, static_cast<int>(gap.count())) > 0 && (entry.revents & POLLIN);
}

}  // namespace

void TerminalKeyboard::discard_waiting() {
    if (before_wait_)
        before_wait_();
    tcflush(fd_, TCIFLUSH);
}

uint8_t TerminalKeyboard::read_key() {
    if (before_wait_)
        before_wait_();
    termios saved{};
    const bool has_modes = tcgetattr(fd_, &saved) == 0;
    if (has_modes) {
        const termios raw = key_modes(saved);
        // TCSANOW leaves input that has already arrived in place.
        tcsetattr(fd_, TCSANOW, &raw);
    }
    std::vector<uint8_t> key;
    if (wait_for_input_unless_ending(fd_)) {
        if (std::optional<uint8_t> first = read_byte(fd_))
            key.push_back(*first);
    }
    // The rest of a sequence follows at once; a lone ESC is followed by nothing.
    while (!key.empty() && !host::key_length(key) && byte_within(fd_, sequence_gap)) {
        // ESC [ A is gathered over three reads; a lone ESC ends the loop after 30 ms of silence.
        const std::optional<uint8_t> next = read_byte(fd_);
        if (!next)
            break;
        key.push_back(*next);
    }
    if (has_modes)
        tcsetattr(fd_, TCSANOW, &saved);
    // The rest of a sequence is dropped, so it cannot answer a later prompt: ESC [ A gives 0x1B.
    return key.empty() ? carriage_return : key.front();
}

uint8_t StreamKeyboard::read_key() {
    const std::optional<uint8_t> byte = wait_for_input_unless_ending(fd_) ? read_byte(fd_) : std::nullopt;
    return byte ? *byte : carriage_return;
}

}  // namespace pc::posix
