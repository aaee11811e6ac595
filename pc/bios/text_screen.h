#pragma once
// The PC's text screen: the cells of the display memory (character and
// attribute), the hardware cursor with its shape, window scrolling as the
// BIOS does it, and the teletype output of the console device. Rows and
// columns count from 0 here, as the BIOS counts them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pc::inline bios {

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

struct Position {
    int row = 0;
    int col = 0;
    bool operator==(const Position&) const = default;
};

// Start and end scan lines; bit 5 of the start line hides the cursor.
struct CursorShape {
    static constexpr uint8_t hidden_bit = 0x20;
    uint8_t start = 6;
    uint8_t end = 7;
    bool hidden() const { return (start & hidden_bit) != 0; }
    CursorShape as_hidden() const { return {static_cast<uint8_t>(start | hidden_bit), end}; }
    bool operator==(const CursorShape&) const = default;
};

// Told of every change, so that a view (the host terminal) can mirror it.
class ScreenObserver {
public:
    virtual ~ScreenObserver() = default;
    virtual void cell_written(int row, int col) = 0;
    // Rows top..bottom, columns left..right moved up by `lines` (0: cleared).
    virtual void scrolled_up(int top, int left, int bottom, int right, int lines) = 0;
    virtual void cursor_changed() = 0;
};

class TextScreen {
public:
    TextScreen(int columns, int rows, uint8_t video_mode = 0x03);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    uint8_t video_mode() const { return video_mode_; }

    const Cell& cell(int row, int col) const;
    void write_cell(int row, int col, Cell cell);
    // INT 10h function 06h: the window moves up by `lines`, the freed rows
    // are filled with spaces in `attr`; 0 lines clears the window.
    void scroll_up(int top, int left, int bottom, int right, int lines, uint8_t attr);

    Position cursor() const { return cursor_; }
    void set_cursor(Position position);
    CursorShape cursor_shape() const { return shape_; }
    void set_cursor_shape(CursorShape shape);

    // The console device's output: CR, LF, BS and BEL act, everything else is
    // a character at the cursor; past the last column the line wraps, and at
    // the last row the whole screen scrolls.
    void teletype(uint8_t ch);

    // The characters of a row, for tests and the view.
    std::string row_text(int row) const;

    void set_observer(ScreenObserver* observer) { observer_ = observer; }

private:
    void teletype_newline();

    int columns_;
    int rows_;
    uint8_t video_mode_;
    std::vector<Cell> cells_;
    Position cursor_{};
    CursorShape shape_{};
    ScreenObserver* observer_ = nullptr;
};

}  // namespace pc::bios
