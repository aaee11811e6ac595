/*
 * Checks how a TextScreen changes when characters are teletyped to it or a window of it is
 * scrolled up. Most tests start from a numbered screen, change it through type() or scroll_up, and
 * then compare rows, the cursor or single cells. The window cases form a table that runs through
 * one parameterized test.
 */
#include "pc/bios/text_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pc/screen_rows.h"
#include "tests/support/case_name.h"

namespace {

using pc::Cell;
using pc::Position;
using pc::TextScreen;

// Row r shows the digit r in every cell, so moved rows are easy to follow.
TextScreen numbered_screen(int columns, int rows) {
    TextScreen screen(columns, rows);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col)
            screen.write_cell(row, col, Cell{static_cast<uint8_t>('0' + row), 0x07});
    return screen;
}

void type(TextScreen& screen, const std::string& text) {
    for (char ch : text)
        screen.teletype(static_cast<uint8_t>(ch));
}

TEST(Teletype, CarriageReturnAndLineFeedMoveTheCursorOnly) {
    TextScreen screen = numbered_screen(8, 4);
    screen.set_cursor({1, 3});
    // A and B land in columns 3 and 4 of row 1. CR goes back to column 0 and LF down to row 2, so
    // C replaces just the first cell there.
    type(screen, "AB\r\nC");
    EXPECT_EQ(screens::rows(screen, 0, 4), (std::vector<std::string>{"00000000", "111AB111", "C2222222", "33333333"}));
    EXPECT_EQ(screen.cursor(), (Position{2, 1}));
}

TEST(Teletype, BackspaceStopsAtColumnOneAndBellWritesNothing) {
    TextScreen screen = numbered_screen(8, 2);
    // The first backspace finds the cursor in column 0 and leaves it there. The second steps from
    // column 2 to 1 without erasing, so C replaces B.
    type(screen, "\b\aAB\bC");
    EXPECT_EQ(screen.row_text(0), "AC000000");
    EXPECT_EQ(screen.cursor(), (Position{0, 2}));
}

TEST(Teletype, KeepsTheAttributeOfTheCell) {
    TextScreen screen(8, 2);
    screen.write_cell(0, 0, Cell{'x', 0x1E});
    screen.teletype('A');
    EXPECT_EQ(screen.cell(0, 0), (Cell{'A', 0x1E}));
}

TEST(Teletype, WrapsAfterTheLastColumn) {
    TextScreen screen = numbered_screen(4, 3);
    type(screen, "ABCD");
    EXPECT_EQ(screen.row_text(0), "ABCD");
    // The wrap comes with the write to the last column, not with the next character.
    EXPECT_EQ(screen.cursor(), (Position{1, 0}));
    type(screen, "E");
    EXPECT_EQ(screen.row_text(1), "E111");
}

TEST(Teletype, ScrollsTheWholeScreenFromTheLastRow) {
    TextScreen screen = numbered_screen(4, 3);
    screen.set_cursor({2, 0});
    // B leaves the cursor in column 2. The line feed scrolls but keeps that column, so C stands at
    // column 2 of the blank row.
    type(screen, "AB\nC");
    EXPECT_EQ(screens::rows(screen, 0, 3), (std::vector<std::string>{"1111", "AB22", "  C "}));
    EXPECT_EQ(screen.cursor(), (Position{2, 3}));
    EXPECT_EQ(screen.cell(2, 0), (Cell{' ', 0x07}));
}

TEST(Teletype, WrapOnTheLastRowScrollsToo) {
    TextScreen screen = numbered_screen(4, 2);
    screen.set_cursor({1, 0});
    type(screen, "WXYZ");
    EXPECT_EQ(screens::rows(screen, 0, 2), (std::vector<std::string>{"WXYZ", "    "}));
    EXPECT_EQ(screen.cursor(), (Position{1, 0}));
}

struct ScrollCase {
    const char* what;
    int top, left, bottom, right, lines;
    std::vector<std::string> rows;
};

class ScrollUp : public testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollUp, MovesOnlyTheWindow) {
    const ScrollCase& c = GetParam();
    TextScreen screen = numbered_screen(6, 5);
    screen.scroll_up(c.top, c.left, c.bottom, c.right, c.lines, 0x07);
    EXPECT_EQ(screens::rows(screen, 0, 5), c.rows);
}

// Bounds are zero-based and inclusive. In "one line", columns 2 to 4 of rows 1 to 3 move up by
// one: row 1 becomes 11 222 1 and row 3 is blank in those columns.
INSTANTIATE_TEST_SUITE_P(Windows, ScrollUp, testing::Values(
    ScrollCase{"one line", 1, 2, 3, 4, 1, {"000000", "112221", "223332", "33   3", "444444"}},
    ScrollCase{"two lines", 0, 0, 4, 5, 2, {"222222", "333333", "444444", "      ", "      "}},
    ScrollCase{"zero clears", 1, 0, 2, 5, 0, {"000000", "      ", "      ", "333333", "444444"}},
    ScrollCase{"more than the height clears", 3, 1, 4, 2, 7, {"000000", "111111", "222222", "3  333", "4  444"}},
    ScrollCase{"clipped to the screen", 3, 4, 9, 9, 1, {"000000", "111111", "222222", "333344", "4444  "}}),
    support::CaseName());

TEST(ScrollUp, FreedRowsTakeTheGivenAttribute) {
    TextScreen screen = numbered_screen(3, 2);
    screen.scroll_up(0, 0, 1, 2, 1, 0x70);
    EXPECT_EQ(screen.cell(1, 1), (Cell{' ', 0x70}));
    EXPECT_EQ(screen.cell(0, 1), (Cell{'1', 0x07}));
}

}  // namespace
