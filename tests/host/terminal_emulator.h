#pragma once
// A small VT100-like terminal for the tests of the screen view: it applies
// the view's output (cursor moves, scroll regions, line feeds, renditions,
// cursor visibility, UTF-8 glyphs of code page 437) to a grid of PC cells,
// and fails the test on any sequence it does not know.

#include <string_view>
#include <vector>

#include "pc/host/terminal_view.h"
#include "pc/bios/text_screen.h"

namespace pc::host::test {

class TerminalEmulator final : public TerminalSink {
public:
    TerminalEmulator(int columns, int rows);

    void write(std::string_view frame) override;

    Cell& at(int row, int col) { return cells_[static_cast<size_t>(row) * columns_ + col]; }
    const Cell& at(int row, int col) const { return cells_[static_cast<size_t>(row) * columns_ + col]; }
    std::string row_text(int row) const;
    Position cursor() const { return {row_, col_}; }
    bool cursor_visible() const { return cursor_visible_; }
    uint8_t rendition() const { return attribute_; }
    int frames() const { return frames_; }
    size_t bytes() const { return bytes_; }

private:
    void control_sequence(std::string_view parameters, char final);
    void select_rendition(std::string_view parameters);
    void glyph(char32_t code);
    void line_feed();
    void scroll_region_up();

    int columns_;
    int rows_;
    std::vector<Cell> cells_;
    int row_ = 0;
    int col_ = 0;
    bool wrap_pending_ = false;
    int top_ = 0;
    int bottom_;
    uint8_t attribute_ = 0x07;
    bool cursor_visible_ = true;
    int frames_ = 0;
    size_t bytes_ = 0;
};

}  // namespace pc::host::test
