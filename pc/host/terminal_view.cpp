#include "pc/host/terminal_view.h"

#include <algorithm>
#include <cstring>

#include "pc/host/terminal_text.h"

namespace pc::host {

namespace {

// Scrolls of alternating windows are not merged; past this many the view
// draws rather than keep a long list.
constexpr size_t scroll_queue_limit = 32;

const Cell blank{' ', normal_attribute};

void append_number(std::string& out, int value) { out += std::to_string(value); }

}  // namespace

TerminalView::TerminalView(TextScreen& screen, TerminalSink& sink, Clock clock)
    : screen_(screen), sink_(sink), pacer_(std::move(clock)), columns_(screen.columns()),
      rows_(screen.rows()), dirty_(static_cast<size_t>(columns_) * rows_, 0) {
    screen_.set_observer(this);
}

TerminalView::~TerminalView() {
    finish();
    screen_.set_observer(nullptr);
}

void TerminalView::cell_written(int row, int col) {
    mark(row, col);
    cells_pending_ = true;
    frame_if_due();
}

void TerminalView::scrolled_up(int top, int left, int bottom, int right, int lines) {
    const int height = bottom - top + 1;
    if (left != 0 || right != columns_ - 1 || height == 1) {
        // A terminal scrolls bands of two or more whole rows only: draw
        // the window instead.
        mark_rectangle(top, left, bottom, right);
    } else {
        if (lines <= 0 || lines > height)
            lines = height;
        shift_marks(top, bottom, lines);
        queue_scroll(top, bottom, lines);
    }
    frame_if_due();
}

// A cursor that moves again before the frame that draws it asks nothing
// more of the frame rate: that frame draws it wherever it stands then. The
// fill moves it twice a block, and asking each time cost a tenth of a run.
void TerminalView::cursor_changed() {
    if (cursor_pending_)
        return;
    cursor_pending_ = true;
    frame_if_due();
}

void TerminalView::frame_if_due() {
    if (pacer_.frame_due(scrolls_.size() >= scroll_queue_limit))
        flush();
}

void TerminalView::mark_rectangle(int top, int left, int bottom, int right) {
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col)
            mark(row, col);
    cells_pending_ = true;
}

// Marks travel with the rows they belong to; the rows that the scroll
// frees come out blank on the terminal, so only cells of another kind need
// drawing there.
void TerminalView::shift_marks(int top, int bottom, int lines) {
    const size_t width = static_cast<size_t>(columns_);
    uint8_t* window = dirty_.data() + static_cast<size_t>(top) * width;
    const size_t kept = static_cast<size_t>(bottom - top + 1 - lines) * width;
    std::memmove(window, window + static_cast<size_t>(lines) * width, kept);
    for (int row = bottom - lines + 1; row <= bottom; ++row) {
        for (int col = 0; col < columns_; ++col) {
            const bool differs = !(screen_.cell(row, col) == blank);
            dirty_[static_cast<size_t>(row) * width + col] = differs;
            cells_pending_ = cells_pending_ || differs;
        }
    }
}

void TerminalView::queue_scroll(int top, int bottom, int lines) {
    if (!scrolls_.empty() && scrolls_.back().top == top && scrolls_.back().bottom == bottom) {
        PendingScroll& last = scrolls_.back();
        last.lines = std::min(last.lines + lines, bottom - top + 1);
        return;
    }
    scrolls_.push_back({top, bottom, lines});
}

void TerminalView::flush() {
    if (!cells_pending_ && scrolls_.empty() && !cursor_pending_)
        return;
    std::string frame;
    if ((cells_pending_ || !scrolls_.empty()) && !terminal_cursor_hidden_)
        show_cursor(frame, false);
    emit_scrolls(frame);
    emit_cells(frame);
    emit_cursor(frame);
    if (!frame.empty()) {
        sink_.write(frame);
        drawn_ = true;
    }
}

void TerminalView::finish() {
    if (finished_)
        return;
    finished_ = true;
    flush();
    if (!drawn_)
        return;
    std::string frame;
    use_attribute(frame, normal_attribute);
    if (terminal_cursor_hidden_)
        show_cursor(frame, true);
    if (screen_.cursor().col != 0)
        frame += "\r\n";
    if (!frame.empty())
        sink_.write(frame);
}

// Each scroll: a region of the scrolled rows, line feeds at its bottom,
// and the full screen as the region again. Freed rows take the current
// rendition's background, hence the normal one first.
void TerminalView::emit_scrolls(std::string& frame) {
    if (scrolls_.empty())
        return;
    use_attribute(frame, normal_attribute);
    for (const PendingScroll& scroll : scrolls_) {
        frame += "\x1b[";
        append_number(frame, scroll.top + 1);
        frame += ';';
        append_number(frame, scroll.bottom + 1);
        frame += 'r';
        frame += "\x1b[";
        append_number(frame, scroll.bottom + 1);
        frame += ";1H";
        frame.append(static_cast<size_t>(scroll.lines), '\n');
        frame += "\x1b[r";
    }
    scrolls_.clear();
    terminal_cursor_ = Position{0, 0};  // where lifting the region leaves it
}

void TerminalView::emit_cells(std::string& frame) {
    if (!cells_pending_)
        return;
    for (int row = 0; row < rows_; ++row) {
        for (int col = 0; col < columns_; ++col) {
            uint8_t& dirty = dirty_[static_cast<size_t>(row) * columns_ + col];
            if (!dirty)
                continue;
            dirty = 0;
            const Cell& cell = screen_.cell(row, col);
            move_to(frame, row, col);
            use_attribute(frame, cell.attr);
            append_cp437_glyph(frame, cell.ch);
            // At the last column the terminal's cursor waits to wrap.
            terminal_cursor_ = col + 1 < columns_ ? std::optional<Position>(Position{row, col + 1}) : std::nullopt;
        }
    }
    cells_pending_ = false;
}

void TerminalView::emit_cursor(std::string& frame) {
    const Position cursor = screen_.cursor();
    move_to(frame, std::clamp(cursor.row, 0, rows_ - 1), std::clamp(cursor.col, 0, columns_ - 1));
    const bool visible = !screen_.cursor_shape().hidden();
    if (visible == terminal_cursor_hidden_)
        show_cursor(frame, visible);
    cursor_pending_ = false;
}

void TerminalView::move_to(std::string& frame, int row, int col) {
    if (terminal_cursor_ == Position{row, col})
        return;
    frame += "\x1b[";
    append_number(frame, row + 1);
    frame += ';';
    append_number(frame, col + 1);
    frame += 'H';
    terminal_cursor_ = Position{row, col};
}

void TerminalView::use_attribute(std::string& frame, uint8_t attribute) {
    if (terminal_attribute_ == attribute)
        return;
    frame += sgr_for_attribute(attribute);
    terminal_attribute_ = attribute;
}

void TerminalView::show_cursor(std::string& frame, bool visible) {
    frame += visible ? "\x1b[?25h" : "\x1b[?25l";
    terminal_cursor_hidden_ = !visible;
}

}  // namespace pc::host
