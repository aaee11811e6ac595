/*
 * Checks how a screen size is picked from optional terminal sizes, and how a cursor report, ESC [
 * row ; column R, is found in input that also holds other keys.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pc/host/terminal_geometry.h"
#include "pc/posix/terminal.h"

namespace pc::host {
namespace {

using Size = std::optional<ScreenGeometry>;

// The first candidate that holds a size wins, 80x25 stands in when none does, and the winner is
// clamped: 300x300 gives 255x256, 80x1 gives 80x2.
TEST(ScreenGeometry, FirstKnownTerminalSizeWithinWhatTheBiosReports) {
    const struct {
        std::vector<Size> candidates;
        ScreenGeometry expected;
    } cases[] = {
        {{}, {80, 25}},
        {{std::nullopt, std::nullopt}, {80, 25}},
        {{ScreenGeometry{40, 25}, ScreenGeometry{132, 50}}, {40, 25}},
        {{std::nullopt, ScreenGeometry{132, 50}}, {132, 50}},
        {{ScreenGeometry{300, 300}}, {255, 256}},
        {{ScreenGeometry{80, 1}}, {80, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screen_geometry(c.candidates), c.expected)
            << c.expected.columns << "x" << c.expected.rows;
}

TEST(ScreenGeometry, NoSizeWithoutATerminal) { EXPECT_EQ(posix::terminal_size(-1), std::nullopt); }

TEST(CursorReport, FoundAmongTypedKeys) {
    const struct {
        std::string input;
        // The third number is the offset just past the R: two typed bytes and a six-byte report
        // give 8.
        std::optional<CursorReport> expected;
    } cases[] = {
        {"\x1b[12;5R", CursorReport{12, 5, 7}},
        {"ab\x1b[1;1R", CursorReport{1, 1, 8}},
        {"\x1b[A\x1b[25;80Rx", CursorReport{25, 80, 11}},
        {"\x1b[12;5", std::nullopt},
        {"\x1b[12R", std::nullopt},
        {"\x1b[0;5R", std::nullopt},
        {"\x1b[;5R", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_cursor_report(c.input), c.expected) << c.input.substr(1);
    }
}

}  // namespace
}  // namespace pc::host
