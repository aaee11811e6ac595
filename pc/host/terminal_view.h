#pragma once
// Mirrors the text screen model onto a terminal. The terminal's cells
// cannot be read, so the view draws only the cells that the program wrote
// and replays the program's scrolls with a scroll region, so that cells it
// never touched keep what the terminal showed (the last row under a window
// scroll, the shell's lines above the output). Changes are gathered between
// frames, at most one frame per interval, so that a progress number
// rewritten thousands of times a second costs the terminal a few frames;
// finish() draws the exact final screen and then, when the cursor stands
// inside a line, ends that line on the terminal, so that the shell's prompt
// starts on a line of its own as it does after a DOS program; the screen
// model keeps its cursor.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host/frame_pacer.h"
#include "pc/bios/text_screen.h"

namespace pc::host {

// Where the view sends its frames: the terminal, or a recording fake in
// the tests.
class TerminalSink {
public:
    virtual ~TerminalSink() = default;
    // One whole frame of text and control sequences.
    virtual void write(std::string_view frame) = 0;
};

class TerminalView final : public ScreenObserver {
public:
    using Clock = FramePacer::Clock;
    static constexpr auto frame_interval = FramePacer::frame_interval;

    TerminalView(TextScreen& screen, TerminalSink& sink, Clock clock = std::chrono::steady_clock::now);
    ~TerminalView() override;
    TerminalView(const TerminalView&) = delete;
    TerminalView& operator=(const TerminalView&) = delete;

    void cell_written(int row, int col) override;
    void scrolled_up(int top, int left, int bottom, int right, int lines) override;
    void cursor_changed() override;

    // Brings the terminal up to the model now, whatever the frame rate.
    void flush();
    // The last frame; the terminal is left with the normal rendition and a
    // visible cursor at the model's cursor.
    void finish();

private:
    struct PendingScroll {
        int top;
        int bottom;
        int lines;
    };

    void frame_if_due();
    void mark(int row, int col) { dirty_[static_cast<size_t>(row) * columns_ + col] = 1; }
    void mark_rectangle(int top, int left, int bottom, int right);
    void shift_marks(int top, int bottom, int lines);
    void queue_scroll(int top, int bottom, int lines);

    void emit_scrolls(std::string& frame);
    void emit_cells(std::string& frame);
    void emit_cursor(std::string& frame);
    void move_to(std::string& frame, int row, int col);
    void use_attribute(std::string& frame, uint8_t attribute);
    void show_cursor(std::string& frame, bool visible);

    TextScreen& screen_;
    TerminalSink& sink_;
    FramePacer pacer_;
    const int columns_;
    const int rows_;
    std::vector<uint8_t> dirty_;
    bool cells_pending_ = false;
    std::vector<PendingScroll> scrolls_;
    bool cursor_pending_ = false;
    bool finished_ = false;

    // What the terminal is known to show; none while unknown.
    std::optional<Position> terminal_cursor_;
    std::optional<uint8_t> terminal_attribute_;
    bool terminal_cursor_hidden_ = false;
    bool drawn_ = false;
};

}  // namespace pc::host
