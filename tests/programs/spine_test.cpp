// Both programs from start-up to their end on the simulated PC: the usage
// screens on the display and in a redirected stream, "NO87=", the DOS
// versions, the failure report and key prompt, what every end puts back,
// and the exit statuses.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "hardprep/hardprep.h"
#include "pc/sim/sim_pc.h"
#include "sramprep/sramprep.h"
#include "tests/pc/screen_rows.h"
#include "tests/programs/card_fixture.h"
#include "tests/programs/spine_report_address.h"
#include "tests/programs/usage_screens.h"
#include "tests/support/case_name.h"
#include "tests/support/concat.h"

namespace {

using pc::Position;
using pc::sim::SimPc;
using pc::sim::Target;
using screens::blank;
using screens::marked;

// One program under test together with the texts it is expected to show. The tests build their
// expected screens and streams from these fields, so both programs go through the same cases.
struct Program {
    const char* name;
    pc::ProgramMain main;
    std::vector<std::string> usage;
    const char* report_pieces;  // between the failure text and the program name
};

// With "Device unavailable" in front, these pieces make an 81-character report: 18 for the text,
// 34 here, 8 for the name, 12 for " at address " and 9 for the address. HARDPREP's shorter pieces
// make 58, which fit one row.
const Program sramprep_program{"SRAMPREP", sramprep::main, usage_screens::sramprep,
                               " in line No line number in module "};
const Program hardprep_program{"HARDPREP", hardprep::main, usage_screens::hardprep, " in module "};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Program; without it a failing case would be printed as raw bytes.
void PrintTo(const Program& program, std::ostream* os) { *os << program.name; }

std::string usage_bytes(const Program& program) { return usage_screens::as_stream(program.usage); }

// The screen size is read from `pc` at the call, so a test sets `columns` before it comes here.
// The result is empty when the program ends without an exit status.
std::optional<uint8_t> run_on_marked_screen(SimPc& pc, const Program& program) {
    return pc.run(screens::on_marked_screen(program.main, pc.columns, pc.rows));
}

// The usage screen from column 1 of row `first` on a screen that needs no
// scroll: each line on rows of its own, continued on the next row when it
// is longer than the row; an empty line leaves its row as it was.
std::vector<std::string> usage_rows(const Program& program, int width, int first) {
    std::vector<std::string> rows;
    for (const std::string& line : program.usage) {
        // The body runs once before the test, so an empty line still takes one row. At width 40 a
        // line of 100 characters gives pieces from 0, 40 and 80; one of exactly 40 stops after the
        // first piece and adds no empty row.
        size_t done = 0;
        do {
            // Counted from the rows made so far, not from the line's index, because an earlier
            // line may have taken several rows and the marks depend on the row number.
            const int row = first + static_cast<int>(rows.size());
            rows.push_back(marked(line.substr(done, static_cast<size_t>(width)), width, row));
            done += static_cast<size_t>(width);
        } while (done < line.size());
    }
    return rows;
}

// Requests that touch a drive name it in the trace.
bool touches_a_drive(const std::vector<std::string>& trace) {
    // The spaces on both sides matter: "3Dh drive E ..." matches, while a request on a handle
    // alone, such as "4400h handle 1", does not.
    for (const std::string& line : trace)
        if (line.find(" drive ") != std::string::npos)
            return true;
    return false;
}

class Usage : public testing::TestWithParam<Program> {};

INSTANTIATE_TEST_SUITE_P(Programs, Usage, testing::Values(sramprep_program, hardprep_program),
                         support::CaseName());

TEST_P(Usage, RedirectedForEveryTailWithoutADrive) {
    // These are near misses of a drive argument: no text, a letter without its colon, a colon
    // without its letter, a tab before the letter, and two letters. The report tests below show
    // that " E:" and " e:" are accepted.
    for (const char* tail : {"", "     ", " E", " :", " \tE:", " EE:", " e"}) {
        SimPc pc;
        pc.command_tail = tail;
        pc.output = Target::File;
        // With a card in drive E, a tail wrongly taken for "E:" would reach a drive that exists
        // and leave its requests in the trace.
        pc.insert_card('E', cards::fresh());
        EXPECT_EQ(pc.run(GetParam().main), usage_screens::exit_status) << "tail \"" << tail << "\"";
        EXPECT_EQ(pc.output_bytes(), usage_bytes(GetParam())) << "tail \"" << tail << "\"";
        EXPECT_FALSE(touches_a_drive(pc.trace())) << "tail \"" << tail << "\"";
    }
}

// Folding long lines belongs to the display. In a file the lines stay whole, so 40 columns give
// the same bytes as the default width.
TEST_P(Usage, StreamIgnoresTheScreenWidth) {
    SimPc pc;
    pc.columns = 40;
    pc.output = Target::File;
    EXPECT_EQ(pc.run(GetParam().main), usage_screens::exit_status);
    EXPECT_EQ(pc.output_bytes(), usage_bytes(GetParam()));
}

TEST_P(Usage, EightyColumnsFromTheRowAfterThePrompt) {
    SimPc pc;
    // Rows count from 0. The eleven usage rows fill 3 to 13, the last line end leaves the cursor
    // at the start of row 14, and rows 2 and 14 must keep their marks.
    pc.start_cursor = {3, 0};
    // A start shape chosen here lets the check at the end show that the user's own cursor shape is
    // back after the run.
    pc.start_shape = {0x0B, 0x0C};
    EXPECT_EQ(run_on_marked_screen(pc, GetParam()), usage_screens::exit_status);
    EXPECT_EQ(pc.screen().row_text(2), marked("", 80, 2));
    EXPECT_EQ(screens::rows(pc.screen(), 3, 11), usage_rows(GetParam(), 80, 3));
    EXPECT_EQ(pc.screen().row_text(14), marked("", 80, 14));
    EXPECT_EQ(pc.screen().cursor(), (Position{14, 0}));
    EXPECT_EQ(pc.screen().cursor_shape(), (pc::CursorShape{0x0B, 0x0C}));
    EXPECT_EQ(pc.screen().cell(3, 0).attr, 0x07);
}

TEST_P(Usage, FortyColumnsContinueOnTheNextRow) {
    SimPc pc;
    pc.columns = 40;
    pc.start_cursor = {1, 0};
    EXPECT_EQ(run_on_marked_screen(pc, GetParam()), usage_screens::exit_status);
    const std::vector<std::string> expected = usage_rows(GetParam(), 40, 1);
    // The expected rows hold only without scrolling, and the count serves as a row position below.
    // The assertion stops the test before a longer text could put `after` beyond row 24.
    ASSERT_LT(expected.size(), 24u);
    EXPECT_EQ(screens::rows(pc.screen(), 1, static_cast<int>(expected.size())), expected);
    const int after = 1 + static_cast<int>(expected.size());
    EXPECT_EQ(pc.screen().row_text(after), marked("", 40, after));
    EXPECT_EQ(pc.screen().cursor(), (Position{after, 0}));
}

TEST(UsageScrolling, LinesPastTheBottomScrollTheTextWindow) {
    SimPc pc;
    pc.start_cursor = {19, 0};
    run_on_marked_screen(pc, sramprep_program);
    const auto& line = sramprep_program.usage;
    // Built in the order of the final display. From row 19, four line ends reach row 23, the
    // bottom of the window, and the other seven of the eleven scroll, so the old row 7 is now at
    // the top.
    std::vector<std::string> expected;
    for (int row = 7; row <= 18; ++row)  // seven scrolls moved them up
        expected.push_back(marked("", 80, row));
    // Marks travel with their row: this line now stands on row 12 but still carries the marks of
    // row 19, where it was written.
    expected.push_back(marked(line[0], 80, 19));
    expected.push_back(marked(line[1], 80, 20));
    expected.push_back(marked(line[2], 80, 21));
    // line[3] is empty, so row 22 keeps its marks and nothing else.
    expected.push_back(marked("", 80, 22));
    expected.push_back(marked(line[4], 80, 23));  // the last row written before a scroll
    // These lines land on rows that a scroll brought in, which are blank, so spaces and not marks
    // follow the text.
    for (size_t i = 5; i < line.size(); ++i)
        expected.push_back(screens::row(line[i], 80, ' '));
    expected.push_back(blank(80));
    expected.push_back(marked("", 80, 24));  // row 25 is outside the window
    EXPECT_EQ(screens::rows(pc.screen(), 0, 25), expected);
    EXPECT_EQ(pc.screen().cursor(), (Position{23, 0}));
}

TEST(UsageScrolling, StartOnTheLastRowScrollsOnceFirstAndKeepsThatRow) {
    SimPc pc;
    pc.start_cursor = {24, 0};
    run_on_marked_screen(pc, hardprep_program);
    std::vector<std::string> expected;
    for (int row = 12; row <= 23; ++row)  // one pending scroll and eleven line ends
        expected.push_back(marked("", 80, row));
    // With the first scroll done before any text, all eleven lines go onto fresh rows; even the
    // empty one shows spaces here, unlike in the test above.
    for (const std::string& line : hardprep_program.usage)
        expected.push_back(screens::row(line, 80, ' '));
    expected.push_back(blank(80));
    expected.push_back(marked("", 80, 24));
    EXPECT_EQ(screens::rows(pc.screen(), 0, 25), expected);
    EXPECT_EQ(pc.screen().cursor(), (Position{23, 0}));
}

// `echoed` holds the exact bytes expected ahead of the usage text, including the CR LF, and is
// empty where nothing may be echoed.
struct EchoCase {
    const char* what;
    std::vector<std::string> environment;
    std::string echoed;
};

void PrintTo(const EchoCase& c, std::ostream* os) { *os << c.what; }

class No87 : public testing::TestWithParam<EchoCase> {};

TEST_P(No87, EchoesItsTextBeforeAnythingElse) {
    SimPc pc;
    pc.output = Target::File;
    // No command tail is set, so the run goes on to the usage screen, and the echo has to stand in
    // front of it in the same stream.
    pc.environment = GetParam().environment;
    EXPECT_EQ(pc.run(sramprep::main), usage_screens::exit_status);
    EXPECT_EQ(pc.output_bytes(), GetParam().echoed + usage_bytes(sramprep_program));
}

// Spaces after the "=" are dropped and trailing ones stay: "   two words  " comes out as "two
// words  ". When nothing is left, the CR LF is left out too. The name must match in upper case and
// begin the variable.
INSTANTIATE_TEST_SUITE_P(Environment, No87, testing::Values(
    EchoCase{"a text", {"PATH=C:\\DOS", "NO87=Coprocessor ignored", "PROMPT=$p$g"}, "Coprocessor ignored\r\n"},
    EchoCase{"leading spaces skipped, trailing kept", {"NO87=   two words  "}, "two words  \r\n"},
    EchoCase{"spaces only", {"NO87=    "}, ""},
    EchoCase{"nothing", {"NO87="}, ""},
    EchoCase{"lower case", {"no87=quiet"}, ""},
    EchoCase{"not at the start", {"XNO87=quiet"}, ""},
    EchoCase{"none", {}, ""}),
    support::CaseName());

TEST(No87AtTheConsole, TextAndLineEndComeBeforeTheUsageScreen) {
    SimPc pc;
    pc.environment = {"NO87=Coprocessor ignored"};
    // The echo takes row 1 and its line end moves to row 2, so the usage screen looks just as if
    // the run had started there.
    pc.start_cursor = {1, 0};
    run_on_marked_screen(pc, hardprep_program);
    EXPECT_EQ(pc.screen().row_text(1), marked("Coprocessor ignored", 80, 1));
    EXPECT_EQ(screens::rows(pc.screen(), 2, 11), usage_rows(hardprep_program, 80, 2));
}

// An empty `status` stands for an end that hands no exit status to DOS, which differs from status
// 0.
struct VersionCase {
    pc::DosVersion version;
    std::vector<std::string> environment;
    std::string output;
    std::optional<uint8_t> status;
};

void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << "DOS " << int(c.version.major) << "." << int(c.version.minor);
}

// "DOS 2_00 with NO87": the minor version in two digits, as DOS counts it.
std::string name_of(const VersionCase& c) {
    // Two cases share version 2.0, so the names of the variables are added to tell them apart. The
    // value after "=" is cut off: "NO87=shown" adds " with NO87".
    char version[16];
    std::snprintf(version, sizeof version, "DOS %d_%02d", int(c.version.major), int(c.version.minor));
    std::string name = version;
    for (const std::string& variable : c.environment)
        name += support::concat(" with ", variable.substr(0, variable.find('=')));
    return name;
}

class DosVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(DosVersion, DecidesWhetherTheProgramRuns) {
    const VersionCase& c = GetParam();
    SimPc pc;
    pc.version = c.version;
    pc.environment = c.environment;
    pc.output = Target::File;
    EXPECT_EQ(pc.run(hardprep::main), c.status);
    EXPECT_EQ(pc.output_bytes(), c.output);
}

// The line end comes before the text and none follows it, so at the console the cursor stays
// behind the last character.
const std::string requires_dos = "\r\nRequires DOS 2.10 or later";

// The minor version is compared as a number: 2.9 is older than 2.10. On 2.0 the NO87 text still
// comes out before the refusal; on 1.25 not even that is shown.
INSTANTIATE_TEST_SUITE_P(Versions, DosVersion, testing::Values(
    VersionCase{{1, 25}, {"NO87=shown"}, "", std::nullopt},
    VersionCase{{2, 0}, {}, requires_dos, 1},
    VersionCase{{2, 0}, {"NO87=shown"}, "shown\r\n" + requires_dos, 1},
    VersionCase{{2, 9}, {}, requires_dos, 1},
    VersionCase{{2, 10}, {}, usage_bytes(hardprep_program), usage_screens::exit_status},
    VersionCase{{3, 30}, {}, usage_bytes(hardprep_program), usage_screens::exit_status},
    VersionCase{{6, 22}, {}, usage_bytes(hardprep_program), usage_screens::exit_status}),
    support::CaseName());

TEST(OldDos, TwoZeroLeavesTheCursorAfterTheTextAndTakesNothingOver) {
    SimPc pc;
    pc.version = {2, 0};
    pc.start_cursor = {3, 0};
    // A key lies ready, so a count of zero keys read at the end proves that the program never
    // asked for one.
    pc.keyboard.typed_after = "k";
    EXPECT_EQ(run_on_marked_screen(pc, sramprep_program), 1);
    EXPECT_EQ(screens::rows(pc.screen(), 3, 3),
              (std::vector<std::string>{marked("", 80, 3), marked("Requires DOS 2.10 or later", 80, 4),
                                        marked("", 80, 5)}));
    // The leading line end moves from row 3 to row 4, and the 26 characters of the text end at
    // column 26.
    EXPECT_EQ(pc.screen().cursor(), (Position{4, 26}));
    // The filter picks the setting of vectors, the break-checking calls and the key prompt; an
    // empty list means that none of them took place.
    EXPECT_EQ(pc.trace({"25", "33", "0C07h"}), std::vector<std::string>{});
    EXPECT_EQ(pc.keyboard.keys_read(), 0);
}

TEST(OldDos, OneShowsNothingAndSetsNoStatus) {
    SimPc pc;
    pc.version = {1, 10};
    pc.start_cursor = {3, 0};
    EXPECT_EQ(run_on_marked_screen(pc, sramprep_program), std::nullopt);
    EXPECT_EQ(screens::rows(pc.screen(), 3, 2), (std::vector<std::string>{marked("", 80, 3), marked("", 80, 4)}));
    EXPECT_EQ(pc.screen().cursor(), (Position{3, 0}));
    // The whole trace: after the version query the program ends through 20h, which carries no exit
    // status.
    EXPECT_EQ(pc.trace(), (std::vector<std::string>{"30h -> 1.10", "20h -> ended"}));
}

// No drive E: the open fails with "Device unavailable".
class Report : public testing::TestWithParam<Program> {};

INSTANTIATE_TEST_SUITE_P(Programs, Report, testing::Values(sramprep_program, hardprep_program),
                         support::CaseName());

// For HARDPREP this gives "Device unavailable in module HARDPREP at address SSSS:OOOO".
std::string report_line(const Program& program, const std::string& text, const std::string& address) {
    return text + program.report_pieces + program.name + " at address " + address;
}

TEST_P(Report, RedirectedOutputGetsTheReportAndNothingWaits) {
    SimPc pc;
    pc.command_tail = " e:";
    pc.output = Target::File;
    pc.keyboard.typed_after = "k";
    EXPECT_EQ(pc.run(GetParam().main), 68);
    // The address is taken from the output itself, so the test fixes its form and place but not
    // its value. If none is found, "<no address>" goes into the expected text and the comparison
    // fails.
    const std::string address = report::address_in(pc.output_bytes());
    EXPECT_EQ(pc.output_bytes(), "\r\n" + report_line(GetParam(), "Device unavailable", address) + "\r\n");
    EXPECT_EQ(pc.keyboard.keys_read(), 0);
}

// The console wraps a report longer than the row (SRAMPREP's is 81
// characters) onto the next row; rows from `first` on, with the marks of
// the rows it went on.
std::vector<std::string> report_rows(const std::string& report, int first) {
    std::vector<std::string> rows;
    // An 81-character report gives one row of 80 and one of a single character; an empty report
    // would give no row.
    for (size_t done = 0; done < report.size(); done += 80)
        rows.push_back(marked(report.substr(done, 80), 80, first + static_cast<int>(rows.size())));
    return rows;
}

// The address read from the rows that show a report, from row 2 on.
std::string address_on_screen(SimPc& pc) {
    // The two rows are joined without a separator because SRAMPREP's address crosses the edge: its
    // last digit is the 81st character and stands on row 3.
    return report::address_in(pc.screen().row_text(2) + pc.screen().row_text(3));
}

// From row 1, where the run started: that row as it was (the report's
// first line end), then the report of "Device unavailable".
std::vector<std::string> empty_line_and_report(SimPc& pc, const Program& program) {
    // Gives three rows for SRAMPREP, whose report wraps, and two for HARDPREP; callers work out
    // the positions below the report from this size.
    std::vector<std::string> rows{marked("", 80, 1)};
    for (const std::string& row : report_rows(report_line(program, "Device unavailable", address_on_screen(pc)), 2))
        rows.push_back(row);
    return rows;
}

TEST_P(Report, AtTheConsoleTheKeyPromptWaitsForAKeyTypedAfterIt) {
    SimPc pc;
    pc.command_tail = " E:";
    pc.start_cursor = {1, 0};
    // The keys typed before the prompt and during the pause must be thrown away, which makes the
    // two discarded keys below; the Enter typed afterwards is the one that ends the wait.
    pc.keyboard.typed_before = "x";
    pc.keyboard.typed_during_pause = "y";
    pc.keyboard.typed_after = "\r";
    EXPECT_EQ(run_on_marked_screen(pc, GetParam()), 68);
    std::vector<std::string> expected = empty_line_and_report(pc, GetParam());
    // The list starts at row 1, so 1 plus its size is the row below the report: 4 for SRAMPREP and
    // 3 for HARDPREP. The prompt stands one row lower, after an empty line, and its line end
    // leaves the cursor one row below that.
    const int after_report = 1 + static_cast<int>(expected.size());
    expected.push_back(marked("", 80, after_report));
    expected.push_back(marked("Hit any key to return to system", 80, after_report + 1));
    expected.push_back(marked("", 80, after_report + 2));
    EXPECT_EQ(screens::rows(pc.screen(), 1, static_cast<int>(expected.size())), expected);
    EXPECT_EQ(pc.screen().cursor(), (Position{after_report + 2, 0}));
    EXPECT_EQ(pc.keyboard.keys_discarded(), 2);
    // Function 0Ch with 07h empties the keyboard buffer and then waits for a key. A single such
    // request appears, answered by 0Dh, the Enter.
    EXPECT_EQ(pc.trace({"0C07h"}), (std::vector<std::string>{"0C07h -> key 0Dh"}));
}

TEST_P(Report, InputFromAFileShowsTheReportWithoutAPrompt) {
    SimPc pc;
    pc.command_tail = " E:";
    // The output is still the console, so redirected input alone is enough to suppress the prompt.
    // The cursor then rests directly below the report.
    pc.input = Target::File;
    pc.start_cursor = {1, 0};
    EXPECT_EQ(run_on_marked_screen(pc, GetParam()), 68);
    std::vector<std::string> expected = empty_line_and_report(pc, GetParam());
    const int after_report = 1 + static_cast<int>(expected.size());
    expected.push_back(marked("", 80, after_report));
    EXPECT_EQ(screens::rows(pc.screen(), 1, static_cast<int>(expected.size())), expected);
    EXPECT_EQ(pc.screen().cursor(), (Position{after_report, 0}));
    EXPECT_TRUE(pc.trace({"0C07h"}).empty());
}

TEST_P(Report, SameFailingStatementSameAddress) {
    // A new PC for each call, so the second run cannot inherit anything from the first.
    auto address_of_run = [&] {
        SimPc pc;
        pc.command_tail = " E:";
        pc.output = Target::File;
        pc.run(GetParam().main);
        return report::address_in(pc.output_bytes());
    };
    const std::string first = address_of_run();
    // Without this check two reports that both lack an address would compare as equal.
    EXPECT_NE(first, "<no address>");
    EXPECT_EQ(address_of_run(), first);
}

// Start-up before the usage screen, and the exit steps after it.
TEST(StartUpAndEnd, RequestsInOrder) {
    SimPc pc;
    pc.run(sramprep::main);
    // The old vectors 00h, 04h and 24h are read before each is replaced, and the break setting is
    // read before it is switched off. At the end the break setting goes back first, then the three
    // vectors, and then 4C02h ends the program with status 2.
    EXPECT_EQ(pc.trace(), (std::vector<std::string>{
        "30h -> 6.22",
        "3500h -> ok", "2500h -> ok", "3504h -> ok", "2504h -> ok", "3524h -> ok", "2524h -> ok",
        "4400h handle 1 -> ok 00D3h", "4400h handle 0 -> ok 00D3h",
        "3300h -> on", "3301h -> off",
        "3301h -> on",
        "2500h -> ok", "2504h -> ok", "2524h -> ok",
        "4C02h -> ended"}));
}

// What the exit steps put back, and in which order, after each kind of end.
struct EndCase {
    // Names the way the run ends; the fields after it supply the input that leads there and the
    // status expected from it.
    const char* what;
    std::string tail;
    Target output;
    uint8_t status;
};

class PutBack : public testing::TestWithParam<EndCase> {};

TEST_P(PutBack, BreakStateAndVectorsAfterTheEnd) {
    // Both user settings are tried because the program always switches checking off: with "on"
    // alone, an end that blindly switched it on would pass.
    for (bool user_setting : {true, false}) {
        SimPc pc;
        pc.command_tail = GetParam().tail;
        pc.output = GetParam().output;
        pc.break_checking = user_setting;
        // Needed by the end that shows the key prompt, which waits for a key typed after it.
        pc.keyboard.typed_after = "k";
        EXPECT_EQ(pc.run(sramprep::main), GetParam().status);
        EXPECT_EQ(pc.break_state_after(), user_setting);
        EXPECT_TRUE(pc.vectors_restored());
        const std::string before = user_setting ? "on" : "off";
        char terminate[16];
        // The status is part of the request in hexadecimal: 68 gives "4C44h -> ended".
        std::snprintf(terminate, sizeof terminate, "4C%02Xh -> ended", GetParam().status);
        // The same three vector requests appear twice, once when the program takes them over and
        // once when it puts them back; the termination must come after all of them.
        EXPECT_EQ(pc.trace({"25", "33", "4C"}), (std::vector<std::string>{
            "2500h -> ok", "2504h -> ok", "2524h -> ok",
            "3300h -> " + before, "3301h -> off",
            "3301h -> " + before, "2500h -> ok", "2504h -> ok", "2524h -> ok", terminate}));
    }
}

// One normal end and two failures, with and without the prompt, so that each way out is held to
// the same order of restoring.
INSTANTIATE_TEST_SUITE_P(Ends, PutBack, testing::Values(
    EndCase{"usage", "", Target::Console, usage_screens::exit_status},
    EndCase{"report with key prompt", " E:", Target::Console, 68},
    EndCase{"report redirected", " E:", Target::File, 68}),
    support::CaseName());

}  // namespace
