/*
 * Models the screen as a grid of characters with a cursor and compares it with a captured pane.
 * console_lines() scrolls the rows above the last one, teletype() the whole grid, and both
 * continue from wherever the cursor was left. Rows and columns count from 1 here but from 0 in a
 * capture's cursor, so the comparisons add 1.
 */
#include "tests/support/tmux_screen.h"

#include <gtest/gtest.h>

namespace e2e {

ExpectedScreen::ExpectedScreen(int columns, int rows)
    : columns_(columns), rows_(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), ' ')) {}

void ExpectedScreen::rows_above(int cursor_row) {
    for (int row = 1; row < cursor_row; ++row)
        put(row, "row " + std::to_string(row));
    set_cursor(cursor_row, 1);
}

// The text must fit the row: anything longer would lengthen the row, and it could no longer match
// a captured one.
void ExpectedScreen::put(int row, const std::string& text) {
    rows_[static_cast<size_t>(row - 1)].replace(0, text.size(), text);
}

// Erasing the first row moves all others up; the blank row put in at `bottom` pushes those below
// it back. With 25 rows and bottom 24, row 25 stays where it was.
void ExpectedScreen::scroll(int bottom) {
    rows_.erase(rows_.begin());
    rows_.insert(rows_.begin() + (bottom - 1), std::string(static_cast<size_t>(columns_), ' '));
}

void ExpectedScreen::window_line_end() {
    const int window_bottom = static_cast<int>(rows_.size()) - 1;
    column_ = 1;
    if (row_ >= window_bottom)
        scroll(window_bottom);
    else
        ++row_;
}

void ExpectedScreen::screen_line_end() {
    if (row_ == static_cast<int>(rows_.size()))
        scroll(row_);
    else
        ++row_;
}

void ExpectedScreen::console_lines(const std::vector<std::string>& lines) {
    const int window_bottom = static_cast<int>(rows_.size()) - 1;
    if (row_ > window_bottom) {
        row_ = window_bottom;
        scroll(window_bottom);
    }
    for (const std::string& line : lines) {
        for (char ch : line) {
            // Wrapping waits for the next character: on 80 columns a line of exactly 80 leaves the
            // column at 81, and its line end then moves down one row, not two.
            if (column_ > columns_)
                window_line_end();
            rows_[static_cast<size_t>(row_ - 1)][static_cast<size_t>(column_ - 1)] = ch;
            ++column_;
        }
        window_line_end();
    }
}

void ExpectedScreen::teletype(const std::string& text) {
    for (char ch : text) {
        if (ch == '\r') {
            column_ = 1;
        } else if (ch == '\n') {
            screen_line_end();
        } else {
            rows_[static_cast<size_t>(row_ - 1)][static_cast<size_t>(column_ - 1)] = ch;
            // Here the wrap comes at once: after the 80th character of 80 the cursor is already on
            // the next row, so a CR LF that follows leaves that row blank.
            if (++column_ > columns_) {
                column_ = 1;
                screen_line_end();
            }
        }
    }
}

bool shows(const PaneCapture& shown, const ExpectedScreen& expected) {
    return shown.rows == expected.rows() && shown.cursor_y + 1 == expected.cursor_row() &&
           shown.cursor_x + 1 == expected.cursor_column() && shown.cursor_visible == expected.cursor_visible();
}

void expect_screen(const PaneCapture& shown, const ExpectedScreen& expected) {
    // A failed ASSERT leaves the function, so the loop never indexes past the shorter list.
    ASSERT_EQ(shown.rows.size(), expected.rows().size());
    for (size_t row = 0; row < shown.rows.size(); ++row)
        EXPECT_EQ(shown.rows[row], expected.rows()[row]) << "row " << row + 1;
    EXPECT_EQ(shown.cursor_y + 1, expected.cursor_row()) << "cursor row";
    EXPECT_EQ(shown.cursor_x + 1, expected.cursor_column()) << "cursor column";
    EXPECT_EQ(shown.cursor_visible, expected.cursor_visible()) << "cursor shown";
}

PaneCapture expect_screen(const TmuxPane& pane, const ExpectedScreen& expected) {
    const PaneCapture shown = pane.settled([&](const PaneCapture& capture) { return shows(capture, expected); });
    expect_screen(shown, expected);
    return shown;
}

}  // namespace e2e
