#pragma once
// Where the PC's text screen lies on the host's terminal: its size, that of
// the terminal the program runs in or 80 x 25 when it runs in none; and
// where the terminal's cursor stands, from its answer to the
// cursor-position query (CSI 6n): CSI row ; col R.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace pc::host {

struct ScreenGeometry {
    int columns = 80;
    int rows = 25;
    bool operator==(const ScreenGeometry&) const = default;
};

// The first size that is known, in the order given, brought into what the
// BIOS can report (1 to 255 columns, 2 to 256 rows: the text window needs
// a row above the last); 80 x 25 when none is known.
ScreenGeometry screen_geometry(std::span<const std::optional<ScreenGeometry>> candidates);

inline constexpr std::string_view cursor_position_query = "\x1b[6n";

struct CursorReport {
    int row = 1;     // from 1, as the terminal counts
    int column = 1;
    size_t end = 0;  // the offset just past the answer in the input
    bool operator==(const CursorReport&) const = default;
};

// The first complete answer in `input`; keys typed before it may precede it.
std::optional<CursorReport> find_cursor_report(std::string_view input);

}  // namespace pc::host
