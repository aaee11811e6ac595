// The console layer on the simulated PC, driven through a program's
// statements: where text lands on the screen, the fit rule, the stream of
// a redirected output, cursor moves, the text window and the cursor.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/failure.h"
#include "tests/front/test_program.h"
#include "tests/pc/screen_rows.h"
#include "tests/support/case_name.h"
#include "tests/support/concat.h"

namespace {

using front::Runtime;
using pc::Position;
using pc::sim::SimPc;
using pc::sim::Target;
using screens::blank;
using screens::mark;
using screens::marked;

std::string text(int length, char ch) { return std::string(static_cast<size_t>(length), ch); }

// Items that wrap, fit exactly, fit not at all, and a line end after a full row.
void fit_rule_sequence(Runtime& run, int width) {
    // For width 80 on the screen: 83 L's fill one row and put 3 on the next, 77 y's then end
    // exactly at column 80, "Z" finds the column at 81 and needs a new row, and 80 m's cannot
    // follow it from column 2.
    run.print_text(text(width + 3, 'L'));
    run.print_text(text(width - 3, 'y'));
    run.print_text("Z");
    run.print_text(text(width, 'm'));
    run.print_line("");
    run.print_text("end");
}

struct ScreenWidth {
    int columns;
};

std::string name_of(const ScreenWidth& width) { return support::concat(std::to_string(width.columns), " columns"); }

class Width : public testing::TestWithParam<ScreenWidth> {};

INSTANTIATE_TEST_SUITE_P(Columns, Width, testing::Values(ScreenWidth{80}, ScreenWidth{40}), support::CaseName());

TEST_P(Width, DisplayPlacesItemsByTheFitRule) {
    const int w = GetParam().columns;
    SimPc pc;
    pc.columns = w;
    pc.start_cursor = {1, 0};
    testprog::run(pc, [w](Runtime& run) { fit_rule_sequence(run, w); });
    // Each marked() row is the text followed by the start marks of the row given last. Output
    // replaces only the cells it prints to, and a line end that does not scroll clears nothing, so
    // the marks right of "Z" and "end" survive.
    EXPECT_EQ(screens::rows(pc.screen(), 0, 7), (std::vector<std::string>{
        marked("", w, 0),
        text(w, 'L'),                        // no line end before an item from column 1
        "LLL" + text(w - 3, 'y'),            // continued, then an item that just fits
        marked("Z", w, 3),                   // the column stood at W + 1
        text(w, 'm'),                        // did not fit from column 2
        marked("end", w, 5),                 // one line end after a full row: no empty row
        marked("", w, 6)}));
    EXPECT_EQ(pc.screen().cursor(), (Position{5, 3}));
}

TEST_P(Width, StreamKeepsItemsWholeAndBreaksLinesByTheStreamColumn) {
    const int w = GetParam().columns;
    SimPc pc;
    pc.columns = w;
    pc.output = Target::File;
    pc.start_cursor = {7, 9};
    testprog::run(pc, [w](Runtime& run) { fit_rule_sequence(run, w); });
    // The breaks differ from the screen's because the stream does not fold a long item. For width
    // 80 the 83 L's stay on one line and overrun it, so the y's need a line end first; 77 y's and
    // "Z" make 78, and the 80 m's no longer fit.
    EXPECT_EQ(pc.output_bytes(), text(w + 3, 'L') + "\r\n" + text(w - 3, 'y') + "Z\r\n" + text(w, 'm') + "\r\nend");
    // Printing to a file leaves the display alone, so the cursor, its shape and the marks of the
    // row it stands in must be those of the start.
    EXPECT_EQ(pc.screen().cursor(), (Position{7, 9}));
    EXPECT_EQ(pc.screen().cursor_shape(), pc.start_shape);
    EXPECT_EQ(pc.screen().row_text(7), marked("", w, 7));
}

TEST_P(Width, StreamNumbersFollowOneAnotherAndBreakBeforeColumnW) {
    const int w = GetParam().columns;
    SimPc pc;
    pc.columns = w;
    pc.output = Target::File;
    testprog::run(pc, [w](Runtime& run) {
        run.print_text("AB");
        // A cursor move adds no bytes to the stream and does not change the stream's column. In
        // the second half, for width 80, 76 x's and " 1 " make 79 characters, so " 2 " goes to a
        // new line; had the move set the column to 15, it would have fitted.
        run.move_to_column(15);
        run.print_single(1);
        run.move_to_column(15);
        run.print_single(2);
        run.print_line("");
        run.print_text(text(w - 4, 'x'));
        run.move_to_column(15);
        run.print_single(1);
        run.move_to_column(15);
        run.print_single(2);
    });
    EXPECT_EQ(pc.output_bytes(), "AB 1  2 \r\n" + text(w - 4, 'x') + " 1 \r\n 2 ");
}

// A full disk behind the redirection: the bytes are lost, nothing is reported.
TEST(Stream, AShortWriteIsNotAFailure) {
    SimPc pc;
    pc.output = Target::File;
    // The run prints 8 + 2 characters and one line end, 12 bytes in all, of which the file takes
    // the first 5.
    pc.build_output_device = [](pc::sim::CapturingStream& file) { file.room = 5; };
    const auto status = testprog::run(pc, [](Runtime& run) {
        run.print_line("ABCDEFGH");
        run.print_text("IJ");
    });
    EXPECT_EQ(pc.output_bytes(), "ABCDE");
    EXPECT_EQ(status, 0);
}

TEST_P(Width, MoveToColumnMovesWithinTheRow) {
    const int w = GetParam().columns;
    SimPc pc;
    pc.columns = w;
    pc.start_cursor = {2, 0};
    testprog::run(pc, [w](Runtime& run) {
        run.print_text("ABC");
        run.move_to_column(static_cast<uint16_t>(w));
        run.print_text("Z");
        // "Z" in the last column leaves the row full, yet no line end follows: the move returns to
        // column 1 of the same row and "Y" replaces "A".
        run.move_to_column(1);
        run.print_text("Y");
    });
    // The cells the cursor jumped over keep their marks: 3 letters, w - 4 marks and the "Z" make
    // up the w columns.
    EXPECT_EQ(pc.screen().row_text(2), "YBC" + text(w - 4, mark(2)) + "Z");
    EXPECT_EQ(pc.screen().cursor(), (Position{2, 1}));
}

struct BadColumn {
    int width;
    uint16_t column;
};

std::string name_of(const BadColumn& c) {
    return support::concat("column ", std::to_string(c.column), " of ", std::to_string(c.width));
}

class MoveToColumnOutOfRange : public testing::TestWithParam<BadColumn> {};

// A trapped failure shows where the record stood: the next text follows "AB".
TEST_P(MoveToColumnOutOfRange, RaisesIllegalFunctionCallAndLeavesTheCursor) {
    const BadColumn c = GetParam();
    SimPc pc;
    pc.columns = c.width;
    pc.start_cursor = {3, 0};
    uint16_t trapped = 0;
    const auto status = testprog::run(pc, [&](Runtime& run) {
        run.print_text("AB");
        // Without an armed trap the failure would end the run with a report, and the "X" below
        // would not be printed.
        run.arm_trap();
        try {
            run.move_to_column(c.column);
        } catch (const front::Failure& failure) {
            // A failure that the trap does not take has to travel on to the end of the run;
            // swallowing it here would hide it from the status.
            if (!run.trap_takes(failure))
                throw;
            trapped = run.failure_number();
        }
        run.print_text("X");
    });
    EXPECT_EQ(trapped, front::failure::IllegalFunctionCall);
    EXPECT_EQ(pc.screen().row_text(3), marked("ABX", c.width, 3));
    // Taking the failure in a trap does not reset the exit status: the steps go on to their end
    // after "X", and the run still returns the failure's number.
    EXPECT_EQ(status, front::failure::IllegalFunctionCall);
}

// Columns count from 1, so 0 is the value just below the range and 81 or 41 the one just above it.
// Column 41 would be valid on 80 columns, which shows that the limit follows the width; FFFFh is
// the largest value the argument can hold.
INSTANTIATE_TEST_SUITE_P(Columns, MoveToColumnOutOfRange,
                         testing::Values(BadColumn{80, 0}, BadColumn{80, 81}, BadColumn{40, 41},
                                         BadColumn{40, 0xFFFF}),
                         support::CaseName());

TEST(Display, LineEndOnTheBottomRowScrollsTheTextWindowOnly) {
    SimPc pc;
    // Rows count from 0 here. On 25 rows the text window ends at row 23, and row 24 lies below it.
    pc.start_cursor = {23, 0};
    testprog::run(pc, [](Runtime& run) {
        run.print_line("A");
        run.print_text("B");
    });
    // The mark tells which row a line started as: mark 1 in row 0 means that the window moved up
    // by one, while row 24 still carries its own mark 24.
    EXPECT_EQ(pc.screen().row_text(0), marked("", 80, 1));
    EXPECT_EQ(screens::rows(pc.screen(), 22, 3),
              (std::vector<std::string>{marked("A", 80, 23), screens::row("B", 80, ' '), marked("", 80, 24)}));
    EXPECT_EQ(pc.screen().cell(22, 0), (pc::Cell{'A', 0x07}));
    EXPECT_EQ(pc.screen().cell(23, 1), (pc::Cell{' ', 0x07}));
    EXPECT_EQ(pc.screen().cursor(), (Position{23, 1}));
}

struct Geometry {
    const char* adapter_name;
    pc::VideoAdapter adapter;
    int rows;
};

std::string name_of(const Geometry& g) {
    return support::concat(g.adapter_name, " ", std::to_string(g.rows), " rows");
}

class StartOnTheLastRow : public testing::TestWithParam<Geometry> {};

// Row R is outside the text window: one scroll is pending, and output
// begins on row R - 1 while row R keeps what it showed.
TEST_P(StartOnTheLastRow, ScrollsOnceBeforeTheFirstOutput) {
    const Geometry g = GetParam();
    SimPc pc;
    pc.adapter = g.adapter;
    pc.rows = g.rows;
    pc.start_cursor = {g.rows - 1, 0};
    testprog::run(pc, [](Runtime& run) { run.print_text("X"); });
    const int r = g.rows;
    EXPECT_EQ(pc.screen().row_text(0), marked("", 80, 1));
    // With 25 rows these are rows 22 to 24: row 22 now shows what was row 23, "X" stands on the
    // cleared row 23, and row 24 is unchanged.
    EXPECT_EQ(screens::rows(pc.screen(), r - 3, 3),
              (std::vector<std::string>{marked("", 80, r - 2), screens::row("X", 80, ' '), marked("", 80, r - 1)}));
    EXPECT_EQ(pc.screen().cursor(), (Position{r - 2, 1}));
}

INSTANTIATE_TEST_SUITE_P(Adapters, StartOnTheLastRow,
                         testing::Values(Geometry{"VGA", pc::VideoAdapter::Vga, 25},
                                         Geometry{"EGA", pc::VideoAdapter::Ega, 43},
                                         Geometry{"VGA", pc::VideoAdapter::Vga, 50}),
                         support::CaseName());

TEST(Display, WithoutRowInformationTheScreenHasTwentyFiveRows) {
    SimPc pc;
    pc.adapter = pc::VideoAdapter::Cga;
    // This adapter does not report its rows, so the 30 must have no effect. Were it used, row 23
    // would not be the bottom of the window and the line end would move down instead of scrolling.
    pc.rows = 30;
    pc.start_cursor = {23, 0};
    testprog::run(pc, [](Runtime& run) { run.print_line("A"); });
    EXPECT_EQ(pc.screen().row_text(22), marked("A", 80, 23));
    EXPECT_EQ(pc.screen().row_text(23), blank(80));
    EXPECT_EQ(pc.screen().row_text(24), marked("", 80, 24));
}

TEST(Cursor, HiddenFromTheFirstOutputAndShownWithItsShapeAtTheEnd) {
    SimPc pc;
    pc.start_shape = {0x0B, 0x0C};
    pc.start_cursor = {4, 0};
    std::vector<pc::CursorShape> seen;
    testprog::run(pc, [&](Runtime& run) {
        // This sample comes before any output. It shows that the cursor is hidden by the first
        // printed item and not by the start of the run.
        seen.push_back(pc.screen().cursor_shape());
        run.print_text("AB");
        seen.push_back(pc.screen().cursor_shape());
        run.print_line("CD");
        seen.push_back(pc.screen().cursor_shape());
    });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[0].hidden());
    EXPECT_TRUE(seen[1].hidden());
    EXPECT_TRUE(seen[2].hidden());
    EXPECT_EQ(pc.screen().cursor_shape(), (pc::CursorShape{0x0B, 0x0C}));
    // "CD" continues the row that "AB" began, so the one line end leads from row 4 to row 5.
    EXPECT_EQ(pc.screen().cursor(), (Position{5, 0}));
}

// In stream mode a cursor move is the one operation that touches the display.
TEST(Cursor, MoveToColumnInStreamModeTouchesTheDisplay) {
    SimPc pc;
    pc.output = Target::File;
    pc.start_shape = {0x0B, 0x0C};
    // Starting below the text window leaves a scroll pending. The stream text does not carry it
    // out; the cursor move does, which is why row 22 ends up with mark 23 and row 23 is blank.
    pc.start_cursor = {24, 0};
    bool hidden_during_run = false;
    testprog::run(pc, [&](Runtime& run) {
        run.print_text("AB");
        run.move_to_column(15);
        hidden_during_run = pc.screen().cursor_shape().hidden();
    });
    EXPECT_TRUE(hidden_during_run);
    EXPECT_EQ(pc.output_bytes(), "AB");
    EXPECT_EQ(pc.screen().row_text(22), marked("", 80, 23));
    EXPECT_EQ(pc.screen().row_text(23), blank(80));
    // Column 15 counted from 1 is 14 counted from 0. The two characters sent to the file play no
    // part in it.
    EXPECT_EQ(pc.screen().cursor(), (Position{23, 14}));
    EXPECT_EQ(pc.screen().cursor_shape(), (pc::CursorShape{0x0B, 0x0C}));
}

}  // namespace
