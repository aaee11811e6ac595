#pragma once
// The keyboard of the key prompt on a Windows console: what is waiting is
// discarded (FlushConsoleInputBuffer), then one key is read with
// ReadConsoleInputW: the first key-down event, whether or not the key
// makes a character, with Ctrl-C a key like any other; the console's input
// mode is put back after.

#include <windows.h>

#include <functional>

#include "pc/bios/keyboard.h"

namespace pc::windows {

class ConsoleKeyboard final : public Keyboard {
public:
    // `before_wait` brings the screen up to date before the user is asked.
    ConsoleKeyboard(HANDLE input, std::function<void()> before_wait)
        : input_(input), before_wait_(std::move(before_wait)) {}

    void discard_waiting() override;
    // The key's character in code page 437, 0 for a key that makes none;
    // CR when the console can no longer be read.
    uint8_t read_key() override;

private:
    HANDLE input_;
    std::function<void()> before_wait_;
};

// Standard input that is no console: one byte, CR at its end (or when
// there is no standard input at all).
class StreamKeyboard final : public Keyboard {
public:
    explicit StreamKeyboard(HANDLE input) : input_(input) {}
    void discard_waiting() override {}
    uint8_t read_key() override;

private:
    HANDLE input_;
};

}  // namespace pc::windows
