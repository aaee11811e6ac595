#pragma once
// The Windows console that the program's screen lies on: the window's
// rows and columns and where its cursor stands, and the console's state
// (the modes of its input and output, the cursor's size and visibility,
// the colours), which a session gives back on every end of the run.

#include <windows.h>

#include <optional>

#include "pc/host/terminal_geometry.h"
#include "pc/bios/text_screen.h"

namespace pc::windows {

struct ConsoleWindow {
    host::ScreenGeometry geometry;
    COORD origin{};       // the window's top left cell in the screen buffer
    Position cursor;      // the cursor within the window
    WORD attributes = 0;  // the colours that text is written in
};

// The window of the console on `output`; nothing when it is no console.
std::optional<ConsoleWindow> console_window(HANDLE output);

class ConsoleSession {
public:
    ConsoleSession(HANDLE input, HANDLE output);
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

private:
    HANDLE input_;
    HANDLE output_;
    std::optional<DWORD> input_mode_;
    std::optional<DWORD> output_mode_;
    std::optional<CONSOLE_CURSOR_INFO> cursor_;
    std::optional<WORD> attributes_;
};

}  // namespace pc::windows
