#pragma once
// The console layer: every line of the programs' own text goes through it.
// At the console (display mode) it places characters into the text screen
// itself, with its own cursor record, wrapping and scrolling; redirected
// (stream mode) the same text goes out through standard output with CR LF
// line ends, and cursor moves leave no trace.

#include <cstdint>
#include <string>
#include <string_view>

#include "front/failure.h"
#include "front/number_item.h"
#include "pc/bios/bios.h"
#include "pc/dos/dos.h"

namespace front {

enum class OutputMode { Display, Stream };

class Console {
public:
    // Settles the output mode, the console flags and the geometry, and takes
    // the cursor record from the system cursor.
    Console(pc::Dos& dos, pc::Bios& bios, Failures& failures);

    void print_line(std::string_view text);
    void print_text(std::string_view text);
    void print_single(float value);
    // Column 1 to W of the current row; any other raises "Illegal function call".
    void move_to_column(uint16_t column);
    // The record follows a line end that someone else wrote: column 1 of the
    // next row, never below the text window, without writing or scrolling.
    void next_row();
    // At the program's end: the start cursor shape, shown at the record.
    void restore();

    bool input_is_console() const { return input_is_console_; }
    bool output_is_console() const { return mode_ == OutputMode::Display; }

private:
    void write_item(std::string_view item);
    void apply_fit_rule(size_t length);
    void line_end();
    void advance_row();
    void scroll_window();
    void touch_display();
    void place_system_cursor();

    pc::Dos& dos_;
    pc::Bios& bios_;
    Failures& failures_;
    OutputMode mode_ = OutputMode::Stream;
    bool input_is_console_ = false;
    int width_ = 80;
    int rows_ = 25;
    int row_ = 1;
    int column_ = 1;
    int stream_column_ = 1;
    bool scroll_pending_ = false;
    bool display_touched_ = false;
    pc::CursorShape start_shape_{};
    NumberItemBuffer number_buffer_;
};

}  // namespace front
