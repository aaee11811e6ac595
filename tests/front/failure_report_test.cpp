// The failure report, the key prompt and the statement address, for a
// failure that no trap takes: an out-of-range cursor move.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/failure.h"
#include "tests/front/test_program.h"
#include "tests/pc/screen_rows.h"

namespace {

using front::Runtime;
using pc::Position;
using pc::sim::SimPc;
using pc::sim::Target;
using screens::marked;

// Columns count from 1, so the move to 0 fails. No trap is armed, and the failure therefore ends
// the run with a report.
void fail_after_text(Runtime& run) {
    run.print_text("AB");
    run.move_to_column(0);
}

std::string report(const std::string& address) {
    return "Illegal function call in module TESTPROG at address " + address;
}

TEST(FailureReport, RedirectedOutputGetsTheLineBetweenTwoLineEnds) {
    SimPc pc;
    pc.output = Target::File;
    pc.keyboard.typed_after = "k";
    const auto status = testprog::run(pc, fail_after_text);
    // The address is read back from the output because its offset is not known beforehand; only
    // the segment is compared with a fixed value below. Before :: the name lookup passes over
    // functions, so this finds the namespace report and not the function above.
    const std::string address = report::address_in(pc.output_bytes());
    EXPECT_EQ(pc.output_bytes(), "AB\r\n" + report(address) + "\r\n");
    EXPECT_EQ(address.substr(0, 5), "1234:");
    // A key was ready, but with redirected output there is no prompt and the key must stay unread.
    EXPECT_EQ(pc.keyboard.keys_read(), 0);
    EXPECT_EQ(status, front::failure::IllegalFunctionCall);
}

TEST(FailureReport, ProgramWithLineNumbersCarriesTheLinePieces) {
    SimPc pc;
    pc.output = Target::File;
    // The same steps as before; only the kind of program differs, and it adds the piece "in line
    // No line number" before the module.
    testprog::run(pc, fail_after_text, testprog::program_with_line_numbers);
    const std::string address = report::address_in(pc.output_bytes());
    EXPECT_EQ(pc.output_bytes(),
              "AB\r\nIllegal function call in line No line number in module TESTPROG at address " + address + "\r\n");
}

TEST(FailureReport, AtTheConsoleTheKeyPromptFollows) {
    SimPc pc;
    pc.start_cursor = {1, 0};
    pc.keyboard.typed_after = "k";
    const auto status = testprog::run(pc, fail_after_text);
    const std::string address = report::address_in(pc.screen().row_text(2));
    // The report stands on the row after "AB", one empty row parts it from the prompt, and the
    // line end after the prompt leaves the cursor on row 5.
    EXPECT_EQ(screens::rows(pc.screen(), 1, 6), (std::vector<std::string>{
        marked("AB", 80, 1),
        marked(report(address), 80, 2),
        marked("", 80, 3),
        marked("Hit any key to return to system", 80, 4),
        marked("", 80, 5),
        marked("", 80, 6)}));
    EXPECT_EQ(pc.screen().cursor(), (Position{5, 0}));
    EXPECT_EQ(pc.screen().cursor_shape(), pc.start_shape);
    EXPECT_EQ(pc.keyboard.keys_read(), 1);
    EXPECT_EQ(status, front::failure::IllegalFunctionCall);
}

TEST(FailureReport, OnlyAKeyTypedAfterThePauseEndsTheWait) {
    SimPc pc;
    pc.keyboard.typed_before = "ab";
    pc.keyboard.typed_during_pause = "c";
    pc.keyboard.typed_after = "de";
    testprog::run(pc, fail_after_text);
    // "a", "b" and "c" are thrown away, "d" (64h) ends the wait and "e" stays unread. DOS function
    // 0Ch empties the keyboard buffer before it waits for a key through function 07h, which is why
    // earlier keys cannot count.
    EXPECT_EQ(pc.keyboard.keys_discarded(), 3);
    EXPECT_EQ(pc.keyboard.keys_read(), 1);
    EXPECT_EQ(pc.trace({"0C07h"}), (std::vector<std::string>{"0C07h -> key 64h"}));
}

TEST(FailureReport, KeysTypedBeforeOrDuringThePauseDoNotEndTheWait) {
    SimPc pc;
    pc.keyboard.typed_before = "ab";
    pc.keyboard.typed_during_pause = "c";
    // No key is typed after the pause, so once the buffer is emptied the wait could not end; the
    // simulation throws instead of hanging.
    EXPECT_THROW(testprog::run(pc, fail_after_text), pc::sim::NoKeyTyped);
}

TEST(FailureReport, InputFromAFileShowsTheReportWithoutThePrompt) {
    SimPc pc;
    // Only the input is redirected: the report still goes to the screen, but no key is waited for.
    pc.input = Target::File;
    pc.start_cursor = {1, 0};
    testprog::run(pc, fail_after_text);
    const std::string address = report::address_in(pc.screen().row_text(2));
    EXPECT_EQ(screens::rows(pc.screen(), 1, 3),
              (std::vector<std::string>{marked("AB", 80, 1), marked(report(address), 80, 2), marked("", 80, 3)}));
    EXPECT_TRUE(pc.trace({"0C07h"}).empty());
    EXPECT_EQ(pc.screen().cursor(), (Position{3, 0}));
}

// The report's line ends go through DOS, whose console scrolls the whole
// screen; the layer's record follows them but stays in the text window.
TEST(FailureReport, CursorRecordFollowsTheLineEndsWithinTheTextWindow) {
    SimPc pc;
    pc.start_cursor = {23, 0};
    pc.keyboard.typed_after = "k";
    testprog::run(pc, fail_after_text);
    const std::string address = report::address_in(pc.screen().row_text(21));
    // "AB" was printed on row 23 and ends on row 20, so the whole screen scrolled three times. The
    // report carries mark 24 because it was printed on the last row, below the text window, and
    // came up from there to row 21.
    EXPECT_EQ(screens::rows(pc.screen(), 20, 5), (std::vector<std::string>{
        marked("AB", 80, 23),
        marked(report(address), 80, 24),
        screens::blank(80),
        screens::row("Hit any key to return to system", 80, ' '),
        screens::blank(80)}));
    EXPECT_EQ(pc.screen().cursor(), (Position{23, 0}));
}

// Each call builds a new machine, so equal addresses from two calls do not rest on state left by
// an earlier run. The output goes to a file so that the address can be taken from its bytes.
std::string address_of_failure(const testprog::Steps& steps) {
    SimPc pc;
    pc.output = Target::File;
    testprog::run(pc, steps);
    return report::address_in(pc.output_bytes());
}

void fail_at_first_statement(Runtime& run) { run.move_to_column(0); }
void fail_at_second_statement(Runtime& run) {
    run.print_text("AB");
    // 81 is one past the 80 columns of the default screen. It raises the same failure as column 0,
    // so the two reports can differ only in the address.
    run.move_to_column(81);
}

TEST(StatementAddress, StablePerStatementAndOwnToEach) {
    const std::string first = address_of_failure(fail_at_first_statement);
    const std::string second = address_of_failure(fail_at_second_statement);
    EXPECT_EQ(address_of_failure(fail_at_first_statement), first);
    EXPECT_EQ(address_of_failure(fail_at_second_statement), second);
    // Equal addresses here would leave a report unable to tell which statement failed.
    EXPECT_NE(first, second);
    EXPECT_EQ(first.substr(0, 5), "1234:");
    EXPECT_EQ(second.substr(0, 5), "1234:");
}

}  // namespace
