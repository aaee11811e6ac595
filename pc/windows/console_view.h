#pragma once
// Mirrors the text screen model onto the window of a Windows console. The
// console's cells can be read, so the model starts as a copy of what the
// window shows (the shell's lines above the prompt), and every change,
// a scroll too, is drawn as cells from the model: the rows that the
// program's scrolls move up carry the shell's lines along, as on a PC.
// Changes are gathered between frames, at most one frame per interval, so
// that a progress number rewritten thousands of times a second costs the
// console a few frames; the cursor is hidden while a frame is written.
// finish() draws the exact final screen and then, when the cursor stands
// inside a line, ends that line, so that the shell's prompt starts on a
// line of its own as it does after a DOS program.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "pc/host/frame_pacer.h"
#include "pc/bios/text_screen.h"
#include "pc/windows/console.h"

namespace pc::windows {

class ConsoleView final : public ScreenObserver {
public:
    using Clock = host::FramePacer::Clock;

    // `screen` has the window's size; its cursor is put where the console's stands.
    ConsoleView(TextScreen& screen, HANDLE output, const ConsoleWindow& window,
                Clock clock = std::chrono::steady_clock::now);
    ~ConsoleView() override;
    ConsoleView(const ConsoleView&) = delete;
    ConsoleView& operator=(const ConsoleView&) = delete;

    void cell_written(int row, int col) override;
    void scrolled_up(int top, int left, int bottom, int right, int lines) override;
    void cursor_changed() override;

    // Brings the console up to the model now, whatever the frame rate.
    void flush();
    // The last frame; the cursor is left visible at the model's cursor.
    void finish();

private:
    void copy_window_into_model();
    void frame_if_due();
    void mark(int row, int col);
    void draw_row(int row);
    void draw_cursor();
    void show_cursor(bool visible);

    TextScreen& screen_;
    HANDLE output_;
    COORD origin_;
    WORD own_attributes_;
    DWORD cursor_size_ = 25;
    host::FramePacer pacer_;
    const int columns_;
    const int rows_;
    std::vector<uint8_t> dirty_;
    bool cells_pending_ = false;
    bool cursor_pending_ = false;
    bool cursor_hidden_ = false;
    bool drawn_ = false;
    bool finished_ = false;
};

}  // namespace pc::windows
