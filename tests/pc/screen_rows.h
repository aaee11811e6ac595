#pragma once
// Golden screens: rows of a text screen as strings, and the rows a test
// expects. Before a run the screen is painted with one letter per row (the
// row's mark), so a test sees which cells a program wrote and where rows
// went when the window scrolled.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios/bios.h"
#include "pc/machine/machine.h"
#include "pc/bios/text_screen.h"

namespace screens {

// Rows `first` to `first + count - 1` (from 0, as the BIOS counts).
inline std::vector<std::string> rows(const pc::TextScreen& screen, int first, int count) {
    std::vector<std::string> out;
    for (int row = first; row < first + count; ++row)
        out.push_back(screen.row_text(row));
    return out;
}

// The letter that row `row` (from 0) shows before the run: A to Z, then a to z.
inline char mark(int row) { return static_cast<char>(row < 26 ? 'A' + row : 'a' + (row - 26)); }

// `text` in the first cells of a row of `width` cells, the rest `fill`.
inline std::string row(std::string_view text, int width, char fill) {
    std::string out(text);
    out.resize(static_cast<size_t>(width), fill);
    return out;
}

// The row `row` as painted before the run, with `text` written over its start.
inline std::string marked(std::string_view text, int width, int row) { return screens::row(text, width, mark(row)); }

inline std::string blank(int width) { return std::string(static_cast<size_t>(width), ' '); }

// The attribute of the painted cells, unlike the 07h that programs write.
inline constexpr uint8_t painted_attribute = 0x1E;

// The screen as the user left it: every row painted with its mark.
inline pc::ProgramMain on_marked_screen(pc::ProgramMain program, int columns, int rows) {
    return [program = std::move(program), columns, rows](pc::Machine& machine) {
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < columns; ++col)
                machine.bios.store_cell({row, col}, pc::Cell{static_cast<uint8_t>(mark(row)), painted_attribute});
        program(machine);
    };
}

}  // namespace screens
