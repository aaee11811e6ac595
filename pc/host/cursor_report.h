#pragma once
// The terminal's answer to the cursor-position query (CSI 6n): CSI row ; col R.

#include <cstddef>
#include <optional>
#include <string_view>

namespace pc::host {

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
