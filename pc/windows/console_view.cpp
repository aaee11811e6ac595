/*
 * Mirrors a TextScreen onto a window of the Windows console, drawing only rows with changed cells.
 * The constructor first reads the window into the model; after that the screen's callbacks mark
 * cells or the cursor as pending, and frame_if_due calls flush when the pacer says a frame is due.
 * What is pending at other times waits for a later callback or for finish, which draws without
 * asking the pacer.
 */
#include "pc/windows/console_view.h"

#include <algorithm>

#include "pc/windows/console_text.h"

namespace pc::windows {

ConsoleView::ConsoleView(TextScreen& screen, HANDLE output, const ConsoleWindow& window, Clock clock)
    : screen_(screen), output_(output), origin_(window.origin), own_attributes_(window.attributes),
      pacer_(std::move(clock)), columns_(screen.columns()), rows_(screen.rows()),
      dirty_(static_cast<size_t>(columns_) * rows_, 0) {
    CONSOLE_CURSOR_INFO cursor{};
    if (GetConsoleCursorInfo(output_, &cursor)) {
        cursor_size_ = cursor.dwSize;
        cursor_hidden_ = !cursor.bVisible;
    }
    // Comes before set_observer, so that filling the model from the console is not reported back
    // as cells to draw.
    copy_window_into_model();
    screen_.set_cursor(window.cursor);
    screen_.set_observer(this);
}

ConsoleView::~ConsoleView() {
    finish();
    screen_.set_observer(nullptr);
}

void ConsoleView::copy_window_into_model() {
    std::vector<wchar_t> characters(static_cast<size_t>(columns_));
    std::vector<WORD> attributes(static_cast<size_t>(columns_));
    for (int row = 0; row < rows_; ++row) {
        const COORD start{origin_.X, static_cast<SHORT>(origin_.Y + row)};
        DWORD read = 0;
        // A row that cannot be read is left as the model has it.
        if (!ReadConsoleOutputCharacterW(output_, characters.data(), static_cast<DWORD>(columns_), start, &read) ||
            !ReadConsoleOutputAttribute(output_, attributes.data(), static_cast<DWORD>(columns_), start, &read))
            continue;
        for (int col = 0; col < columns_ && col < static_cast<int>(read); ++col)
            screen_.write_cell(row, col,
                               {cp437_byte(characters[col]), text_attribute(attributes[col], own_attributes_)});
    }
}

// Marks lie row by row: with 80 columns, row 2, column 5 is at 2 * 80 + 5 = 165.
void ConsoleView::mark(int row, int col) {
    dirty_[static_cast<size_t>(row) * columns_ + col] = 1;
    cells_pending_ = true;
}

void ConsoleView::cell_written(int row, int col) {
    mark(row, col);
    frame_if_due();
}

void ConsoleView::scrolled_up(int top, int left, int bottom, int right, int) {
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col)
            mark(row, col);
    frame_if_due();
}

// A cursor that moves again before the frame that draws it asks nothing
// more of the frame rate: that frame draws it wherever it stands then.
void ConsoleView::cursor_changed() {
    if (cursor_pending_)
        return;
    cursor_pending_ = true;
    frame_if_due();
}

void ConsoleView::frame_if_due() {
    if (pacer_.frame_due())
        flush();
}

void ConsoleView::flush() {
    if (!cells_pending_ && !cursor_pending_)
        return;
    if (cells_pending_) {
        // Hidden while the rows are written; draw_cursor shows it again if the screen's cursor
        // shape is visible.
        if (!cursor_hidden_)
            show_cursor(false);
        for (int row = 0; row < rows_; ++row)
            draw_row(row);
        cells_pending_ = false;
        drawn_ = true;
    }
    draw_cursor();
}

// The row's cells from its first changed one to its last, in one write of
// characters and one of colours.
void ConsoleView::draw_row(int row) {
    uint8_t* marks = dirty_.data() + static_cast<size_t>(row) * columns_;
    uint8_t* const end = marks + columns_;
    uint8_t* const first = std::find(marks, end, 1);
    if (first == end)
        return;
    const int from = static_cast<int>(first - marks);
    int last = columns_ - 1;
    // Needs no bounds test, since the search above has met a mark in this row. With marks at
    // columns 3 and 7, cells 3 to 7 are written, the unchanged ones between them included.
    while (!marks[last])
        --last;
    std::fill(first, end, 0);
    std::vector<wchar_t> characters;
    std::vector<WORD> attributes;
    for (int col = from; col <= last; ++col) {
        const Cell& cell = screen_.cell(row, col);
        characters.push_back(console_character(cell.ch));
        attributes.push_back(console_attribute(cell.attr, own_attributes_));
    }
    const COORD start{static_cast<SHORT>(origin_.X + from), static_cast<SHORT>(origin_.Y + row)};
    DWORD written = 0;
    WriteConsoleOutputCharacterW(output_, characters.data(), static_cast<DWORD>(characters.size()), start, &written);
    WriteConsoleOutputAttribute(output_, attributes.data(), static_cast<DWORD>(attributes.size()), start, &written);
}

void ConsoleView::draw_cursor() {
    const Position cursor = screen_.cursor();
    const COORD at{static_cast<SHORT>(origin_.X + std::clamp(cursor.col, 0, columns_ - 1)),
                   static_cast<SHORT>(origin_.Y + std::clamp(cursor.row, 0, rows_ - 1))};
    SetConsoleCursorPosition(output_, at);
    const bool visible = !screen_.cursor_shape().hidden();
    // Equal here means that the wanted and the present state differ, as one flag says visible and
    // the other hidden.
    if (visible == cursor_hidden_)
        show_cursor(visible);
    cursor_pending_ = false;
}

void ConsoleView::show_cursor(bool visible) {
    const CONSOLE_CURSOR_INFO cursor{cursor_size_, visible ? TRUE : FALSE};
    SetConsoleCursorInfo(output_, &cursor);
    cursor_hidden_ = !visible;
}

void ConsoleView::finish() {
    if (finished_)
        return;
    finished_ = true;
    // Makes flush go on to draw_cursor even when nothing else is pending.
    cursor_pending_ = true;
    flush();
    if (cursor_hidden_)
        show_cursor(true);
    // Moves what is printed next to a fresh line. A run that drew no cells, or that ends in column
    // 0, gets no line end.
    if (drawn_ && screen_.cursor().col != 0) {
        DWORD written = 0;
        WriteConsoleW(output_, L"\r\n", 2, &written, nullptr);
    }
}

}  // namespace pc::windows
