/*
 * Gets one key for a prompt, from console input records or from a byte stream. Where the input
 * cannot be read, the answer is a carriage return, so the caller still gets a key.
 */
#include "pc/windows/console_keyboard.h"

#include <optional>

#include "pc/windows/console_text.h"

namespace pc::windows {

namespace {

constexpr uint8_t carriage_return = 0x0D;

std::optional<uint8_t> next_key(HANDLE input) {
    for (;;) {
        INPUT_RECORD record{};
        DWORD read = 0;
        if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0)
            return std::nullopt;
        // Key releases and mouse, focus or resize records are consumed and passed over.
        if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown)
            continue;
        const wchar_t character = record.Event.KeyEvent.uChar.UnicodeChar;
        // NUL is tested here because cp437_byte would turn it into a space; arrow and function
        // keys carry it.
        return character == L'\0' ? uint8_t{0} : cp437_byte(character);
    }
}

}  // namespace

void ConsoleKeyboard::discard_waiting() {
    if (before_wait_)
        before_wait_();
    FlushConsoleInputBuffer(input_);
}

uint8_t ConsoleKeyboard::read_key() {
    if (before_wait_)
        before_wait_();
    DWORD saved = 0;
    const bool has_mode = GetConsoleMode(input_, &saved) != 0;
    // Ctrl-C comes as a key, not as a break, and nothing echoes.
    if (has_mode)
        SetConsoleMode(input_, saved & ~(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
    const std::optional<uint8_t> key = next_key(input_);
    if (has_mode)
        SetConsoleMode(input_, saved);
    return key.value_or(carriage_return);
}

uint8_t StreamKeyboard::read_key() {
    uint8_t byte = 0;
    DWORD read = 0;
    // The end of a stream shows either as a failed read or as success with zero bytes, so both are
    // checked.
    if (input_ == nullptr || input_ == INVALID_HANDLE_VALUE || !ReadFile(input_, &byte, 1, &read, nullptr) ||
        read != 1)
        return carriage_return;
    return byte;
}

}  // namespace pc::windows
