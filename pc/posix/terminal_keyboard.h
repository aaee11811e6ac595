#pragma once
// The keyboard of the key prompt on a terminal: what is waiting is
// discarded, then one key is read in raw mode without echo (Ctrl-C is a key
// like any other, and an escape sequence counts as one key), and the
// terminal's modes are put back.

#include <chrono>
#include <functional>

#include "pc/bios/keyboard.h"

namespace pc::posix {

class TerminalKeyboard final : public Keyboard {
public:
    // How long the bytes of one escape sequence may lie apart.
    static constexpr std::chrono::milliseconds sequence_gap{30};

    // `before_wait` brings the screen up to date before the user is asked.
    TerminalKeyboard(int fd, std::function<void()> before_wait) : fd_(fd), before_wait_(std::move(before_wait)) {}

    void discard_waiting() override;
    // The key's first byte; CR when the terminal has hung up or an ending
    // signal ends the wait.
    uint8_t read_key() override;

private:
    int fd_;
    std::function<void()> before_wait_;
};

// Standard input that is not a terminal: one byte, CR at its end or when
// an ending signal ends the wait.
class StreamKeyboard final : public Keyboard {
public:
    explicit StreamKeyboard(int fd) : fd_(fd) {}
    void discard_waiting() override {}
    uint8_t read_key() override;

private:
    int fd_;
};

}  // namespace pc::posix
