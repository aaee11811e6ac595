/*
 * Keeps the screen as one array of cells, row after row, and tells the observer, if one is set,
 * what changed. Teletype output builds on write_cell and scroll_up but moves the cursor itself,
 * reporting it once at the end of the character.
 */
#include "pc/bios/text_screen.h"

#include <algorithm>
#include <cassert>

namespace pc::inline bios {

TextScreen::TextScreen(int columns, int rows, uint8_t video_mode)
    : columns_(columns), rows_(rows), video_mode_(video_mode),
      cells_(static_cast<size_t>(columns) * static_cast<size_t>(rows)) {
    assert(columns > 0 && rows > 0);
}

// The position must lie on the screen; write_cell, by contrast, drops one that does not.
const Cell& TextScreen::cell(int row, int col) const {
    assert(row >= 0 && row < rows_ && col >= 0 && col < columns_);
    return cells_[static_cast<size_t>(row) * columns_ + col];
}

void TextScreen::write_cell(int row, int col, Cell cell) {
    if (row < 0 || row >= rows_ || col < 0 || col >= columns_)
        return;  // past the display memory of this mode
    // A cell that keeps its character and attribute has not changed: the
    // fill rewrites the leading digits of its counter on every block.
    Cell& held = cells_[static_cast<size_t>(row) * columns_ + col];
    if (held == cell)
        return;
    held = cell;
    if (observer_)
        observer_->cell_written(row, col);
}

void TextScreen::scroll_up(int top, int left, int bottom, int right, int lines, uint8_t attr) {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, rows_ - 1);
    right = std::min(right, columns_ - 1);
    if (top > bottom || left > right)
        return;
    const int height = bottom - top + 1;
    if (lines <= 0 || lines > height)
        lines = height;  // the BIOS clears the window for 0 or too many
    // Each row's source lies below it, so going downwards reads a row before overwriting it. For
    // rows 0 to 24 and 1 line, row 0 takes row 1, and row 24, whose source would be 25, is
    // blanked.
    for (int row = top; row <= bottom; ++row) {
        for (int col = left; col <= right; ++col) {
            const int from = row + lines;
            cells_[static_cast<size_t>(row) * columns_ + col] =
                from <= bottom ? cells_[static_cast<size_t>(from) * columns_ + col] : Cell{' ', attr};
        }
    }
    if (observer_)
        observer_->scrolled_up(top, left, bottom, right, lines == height ? 0 : lines);
}

void TextScreen::set_cursor(Position position) {
    if (position == cursor_)
        return;  // nothing for an observer to draw again
    cursor_ = position;
    if (observer_)
        observer_->cursor_changed();
}

void TextScreen::set_cursor_shape(CursorShape shape) {
    shape_ = shape;
    if (observer_)
        observer_->cursor_changed();
}

// The column stays as it is, so a line feed alone goes on below the same place.
void TextScreen::teletype_newline() {
    if (cursor_.row + 1 >= rows_)
        scroll_up(0, 0, rows_ - 1, columns_ - 1, 1, 0x07);
    else
        ++cursor_.row;
}

void TextScreen::teletype(uint8_t ch) {
    switch (ch) {
    // Returns past the observer call, since nothing has moved.
    case 0x07:
        return;
    // Only moves the cursor: the character stays, and column 0 is the limit.
    case 0x08:
        if (cursor_.col > 0)
            --cursor_.col;
        break;
    case 0x0A:
        teletype_newline();
        break;
    case 0x0D:
        cursor_.col = 0;
        break;
    default: {
        // The new character takes over the cell's attribute. The cursor must be on the screen
        // here, as cell asserts it.
        const Cell old = cell(cursor_.row, cursor_.col);
        write_cell(cursor_.row, cursor_.col, Cell{ch, old.attr});
        // Wraps at once: on 80 columns a character in column 79 leaves the cursor in column 0 of
        // the next row.
        if (++cursor_.col >= columns_) {
            cursor_.col = 0;
            teletype_newline();
        }
        break;
    }
    }
    if (observer_)
        observer_->cursor_changed();
}

std::string TextScreen::row_text(int row) const {
    std::string text;
    for (int col = 0; col < columns_; ++col)
        text.push_back(static_cast<char>(cell(row, col).ch));
    return text;
}

}  // namespace pc::bios
