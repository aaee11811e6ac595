/*
 * Writes text and numbers either into screen cells through the BIOS or, when handle 1 is not the
 * console, as bytes through DOS. Printing runs through write_item, which lets apply_fit_rule break
 * the line before the item goes out. The two modes share that rule but count separately, in
 * column_ and stream_column_. row_ and column_ count from 1 while BIOS positions count from 0, and
 * the text window ends one row above the bottom of the screen.
 */
#include "front/console.h"

#include <algorithm>

#include "pc/base/unexamined.h"

namespace front {

namespace {

constexpr uint8_t normal_attribute = 0x07;

bool is_console(pc::Dos& dos, uint16_t handle) {
    const auto info = dos.get_device_info(handle);
    if (!info)
        return false;
    const uint16_t word = *info;
    return (word & pc::device_info::CharacterDevice) &&
           (word & (pc::device_info::ConsoleInput | pc::device_info::ConsoleOutput));
}

}  // namespace

Console::Console(pc::Dos& dos, pc::Bios& bios, Failures& failures)
    : dos_(dos), bios_(bios), failures_(failures) {
    mode_ = is_console(dos_, 1) ? OutputMode::Display : OutputMode::Stream;
    input_is_console_ = is_console(dos_, 0);
    width_ = bios_.get_video_mode().columns;
    const auto character_rows = bios_.get_character_rows();
    // An answer of 24 makes rows_ 25, so the text window is rows 1 to 24.
    rows_ = character_rows ? *character_rows + 1 : 25;
    const pc::CursorInfo cursor = bios_.get_cursor();
    start_shape_ = cursor.shape;
    row_ = cursor.position.row + 1;
    column_ = cursor.position.col + 1;
    // A cursor below the window is taken as standing on its last row. The scroll that makes room
    // there waits for touch_display, so a run that never touches the display leaves the screen
    // unscrolled.
    if (row_ >= rows_) {
        row_ = rows_ - 1;
        scroll_pending_ = true;
    }
    if (column_ > width_)
        column_ = width_;
}

void Console::touch_display() {
    if (display_touched_)
        return;
    display_touched_ = true;
    if (scroll_pending_) {
        scroll_pending_ = false;
        scroll_window();
    }
    bios_.set_cursor_shape(start_shape_.as_hidden());
}

void Console::place_system_cursor() {
    // column_ stands at width_ + 1 after a filled row; the system cursor then stays on the last
    // column.
    const int column = column_ > width_ ? width_ : column_;
    bios_.set_cursor_position({row_ - 1, column - 1});
}

void Console::scroll_window() {
    bios_.scroll_up(1, normal_attribute, {0, 0}, {rows_ - 2, width_ - 1});
}

void Console::line_end() {
    if (mode_ == OutputMode::Stream) {
        static constexpr uint8_t crlf[] = {0x0D, 0x0A};
        pc::output_may_be_lost(dos_.write(1, crlf));
        stream_column_ = 1;
        return;
    }
    touch_display();
    advance_row();
    place_system_cursor();
}

// Column 1 of the next row; at the bottom of the text window (or below it)
// the window scrolls instead.
void Console::advance_row() {
    column_ = 1;
    if (row_ >= rows_ - 1) {
        row_ = rows_ - 1;
        scroll_window();
    } else {
        ++row_;
    }
}

void Console::apply_fit_rule(size_t length) {
    const int column = mode_ == OutputMode::Display ? column_ : stream_column_;
    // With width 80 and column 75, six columns are left: six characters fit, seven start a new
    // line. At column 1 a longer item stays and wraps, since a new line would gain nothing.
    const bool fits = static_cast<long>(length) <= static_cast<long>(width_) - (column - 1);
    if (!fits && column != 1)
        line_end();
}

void Console::write_item(std::string_view item) {
    apply_fit_rule(item.size());
    if (mode_ == OutputMode::Stream) {
        // A failed write to a redirected output loses the bytes, nothing more.
        pc::output_may_be_lost(dos_.write(1, std::span(reinterpret_cast<const uint8_t*>(item.data()), item.size())));
        stream_column_ += static_cast<int>(item.size());
        return;
    }
    touch_display();
    for (char ch : item) {
        // Wrapping waits for the next character. Eighty characters on an 80-column row leave
        // column_ at 81, so a line end after them moves down one row, not two.
        if (column_ > width_)
            advance_row();
        bios_.store_cell({row_ - 1, column_ - 1}, pc::Cell{static_cast<uint8_t>(ch), normal_attribute});
        ++column_;
    }
    place_system_cursor();
}

void Console::print_line(std::string_view text) {
    write_item(text);
    line_end();
}

void Console::print_text(std::string_view text) { write_item(text); }

void Console::print_single(float value) {
    // The buffer outlives the call because number_item counts up from the digits left in it.
    write_item(number_item(value, number_buffer_));
}

void Console::move_to_column(uint16_t column) {
    if (column < 1 || column > width_)
        failures_.raise(failure::IllegalFunctionCall);
    touch_display();
    column_ = column;
    place_system_cursor();
}

void Console::next_row() {
    column_ = 1;
    if (row_ < rows_ - 1)
        ++row_;
    else
        row_ = rows_ - 1;
    // A report line longer than the row wrapped in the teletype; the record
    // follows it down, so the cursor shown at the end is below the report.
    if (mode_ == OutputMode::Display)
        row_ = std::max(row_, std::min(bios_.get_cursor().position.row + 1, rows_ - 1));
}

void Console::restore() {
    if (!display_touched_)
        return;
    bios_.set_cursor_shape(start_shape_);
    place_system_cursor();
}

}  // namespace front
