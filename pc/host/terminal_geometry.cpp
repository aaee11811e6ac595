/*
 * Settles the screen size from a list of candidates and picks the cursor's answer out of raw
 * terminal input, which may also hold typed keys.
 */
#include "pc/host/terminal_geometry.h"

#include <algorithm>

namespace pc::host {

namespace {

// A decimal number of 1 to 4 digits at `at`; advances `at` past it.
std::optional<int> number_at(std::string_view input, size_t& at) {
    int value = 0;
    size_t digits = 0;
    // The digit limit keeps the value at 9999 or less. A fifth digit stays unread, and the caller
    // then refuses the report because it finds no separator there.
    while (at < input.size() && input[at] >= '0' && input[at] <= '9' && digits < 4) {
        value = value * 10 + (input[at] - '0');
        ++at;
        ++digits;
    }
    if (digits == 0 || value == 0)
        return std::nullopt;
    return value;
}

std::optional<CursorReport> report_at(std::string_view input, size_t start) {
    size_t at = start + 2;
    const std::optional<int> row = number_at(input, at);
    if (!row || at >= input.size() || input[at] != ';')
        return std::nullopt;
    ++at;
    const std::optional<int> column = number_at(input, at);
    if (!column || at >= input.size() || input[at] != 'R')
        return std::nullopt;
    // For ESC [24;80R at offset 1, the row starts at 3, the column at 6, R stands at 8, and the
    // end is 9.
    return CursorReport{*row, *column, at + 1};
}

}  // namespace

ScreenGeometry screen_geometry(std::span<const std::optional<ScreenGeometry>> candidates) {
    for (const std::optional<ScreenGeometry>& candidate : candidates) {
        if (candidate)
            return {std::clamp(candidate->columns, 1, 255), std::clamp(candidate->rows, 2, 256)};
    }
    return {};
}

std::optional<CursorReport> find_cursor_report(std::string_view input) {
    // A sequence that is no report, such as an arrow key's ESC [A, is stepped over; an answer cut
    // short yields nothing.
    for (size_t start = input.find("\x1b["); start != std::string_view::npos;
         start = input.find("\x1b[", start + 1)) {
        if (std::optional<CursorReport> report = report_at(input, start))
            return report;
    }
    return std::nullopt;
}

}  // namespace pc::host
