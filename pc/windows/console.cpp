/*
 * Measures the console's visible window, and keeps the console's settings from a session's
 * construction to put them back in its destructor.
 */
#include "pc/windows/console.h"

#include <algorithm>
#include <array>

namespace pc::windows {

std::optional<ConsoleWindow> console_window(HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output, &info))
        return std::nullopt;
    const SMALL_RECT& window = info.srWindow;
    // The window's edges are inclusive: columns 0 to 79 give 79 - 0 + 1 = 80.
    const std::optional<host::ScreenGeometry> size =
        host::ScreenGeometry{window.Right - window.Left + 1, window.Bottom - window.Top + 1};
    ConsoleWindow made;
    made.geometry = host::screen_geometry(std::span(&size, 1));
    made.origin = {window.Left, window.Top};
    // The cursor is given in buffer cells and may be scrolled out of view: with the window's top
    // at 100 and 25 rows, row 120 becomes 20 and row 130 is held at 24.
    made.cursor = {std::clamp(info.dwCursorPosition.Y - window.Top, 0, made.geometry.rows - 1),
                   std::clamp(info.dwCursorPosition.X - window.Left, 0, made.geometry.columns - 1)};
    made.attributes = info.wAttributes;
    return made;
}

ConsoleSession::ConsoleSession(HANDLE input, HANDLE output) : input_(input), output_(output) {
    DWORD mode = 0;
    // A query that fails leaves its optional empty, and the destructor then leaves that setting
    // alone.
    if (GetConsoleMode(input, &mode))
        input_mode_ = mode;
    if (GetConsoleMode(output, &mode))
        output_mode_ = mode;
    CONSOLE_CURSOR_INFO cursor{};
    if (GetConsoleCursorInfo(output, &cursor))
        cursor_ = cursor;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output, &info))
        attributes_ = info.wAttributes;
}

ConsoleSession::~ConsoleSession() {
    if (input_mode_)
        SetConsoleMode(input_, *input_mode_);
    if (output_mode_)
        SetConsoleMode(output_, *output_mode_);
    if (cursor_)
        SetConsoleCursorInfo(output_, &*cursor_);
    if (attributes_)
        SetConsoleTextAttribute(output_, *attributes_);
}

}  // namespace pc::windows
