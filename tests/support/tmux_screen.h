#pragma once
// What the screen should show: rows of text that the tests build as a user
// would read the rules of the console (lines wrap at the last column, the
// text window of all rows but the last scrolls under them), compared with a
// captured pane cell by cell.

#include <string>
#include <vector>

#include "tests/support/tmux_pane.h"

namespace e2e {

class ExpectedScreen {
public:
    ExpectedScreen(int columns, int rows);

    // The prelude's "row N" lines above row `cursor_row` (from 1).
    void rows_above(int cursor_row);
    void put(int row, const std::string& text);  // row from 1

    // The console's lines from the cursor: a cursor on the last row first
    // scrolls the window, each line wraps at the last column and ends with
    // a line end that scrolls the window at its bottom row.
    void console_lines(const std::vector<std::string>& lines);
    // What direct console output makes of text: CR LF goes to the next
    // row, scrolling the whole screen at the last one.
    void teletype(const std::string& text);

    const std::vector<std::string>& rows() const { return rows_; }
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    void set_cursor(int row, int column) {
        row_ = row;
        column_ = column;
    }
    // Shown, unless told: the programs show it again at every end.
    bool cursor_visible() const { return cursor_visible_; }
    void hide_cursor() { cursor_visible_ = false; }

private:
    void scroll(int bottom);
    void window_line_end();
    void screen_line_end();

    int columns_;
    std::vector<std::string> rows_;
    int row_ = 1;
    int column_ = 1;
    bool cursor_visible_ = true;
};

bool shows(const PaneCapture& shown, const ExpectedScreen& expected);
// EXPECT_EQ on every row, then on the cursor and whether it is shown.
void expect_screen(const PaneCapture& shown, const ExpectedScreen& expected);
// The pane, once it shows `expected` or stays still, checked as above.
PaneCapture expect_screen(const TmuxPane& pane, const ExpectedScreen& expected);

}  // namespace e2e
