// The built programs without a drive argument: the usage screen on a
// redirected standard output, byte for byte, exit status 2, the line on
// standard error of how to map a card, and nothing touched on the drive
// that the letter would name.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/programs/spine_report_address.h"
#include "tests/programs/usage_screens.h"
#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace {

// One program under test: the name that finds its built binary and its notice, and a pointer to
// the lines of its usage screen, which must outlive the tests.
struct Program {
    const char* name;
    const std::vector<std::string>* usage;
};

class Usage : public testing::TestWithParam<Program> {};

INSTANTIATE_TEST_SUITE_P(Programs, Usage,
                         testing::Values(Program{"sramprep", &usage_screens::sramprep},
                                         Program{"hardprep", &usage_screens::hardprep}),
                         support::CaseName());

bool is_empty_directory(const std::string& path) { return std::filesystem::is_empty(path); }

TEST_P(Usage, EveryTailWithoutADriveShowsTheScreenAndTouchesNothing) {
    // GTEST_SKIP returns from the test body, so make_image below runs only where mkfs.fat was
    // found.
    if (!support::have_tool("mkfs.fat"))
        GTEST_SKIP() << "dosfstools is needed";
    support::ScratchDir cards;
    const std::string card = cards / "card.img";
    e2e::make_image(card, "-F 12 -s 1", 64);
    // Taken once, before the first run: each tail shares this card, so a run that altered it would
    // fail for its own tail and for those that follow.
    const std::string fresh = support::read_text(card);
    // Near misses of a drive argument: nothing at all, blanks, a letter without its colon, a colon
    // without its letter, a tab before the drive, two letters, and two empty arguments. Each must
    // end in the same screen.
    const std::vector<std::vector<std::string>> tails = {{}, {"   "}, {"E"}, {":"}, {"\tE:"}, {"EE:"}, {"", ""}};
    for (const auto& arguments : tails) {
        // A new working directory for each tail, so that a file left behind is charged to the run
        // that made it.
        support::ScratchDir work;
        e2e::ProgramRun run;
        run.arguments = arguments;
        // E is mapped to a real image on purpose. A program that took "E" or "EE:" for the drive
        // could then reach the card, and the comparison with the fresh bytes would show what it
        // wrote.
        run.environment = {"DOSDRIVE_E=" + card};
        run.working_directory = work.path();
        const e2e::ProgramResult result = e2e::run_program(e2e::built_program(GetParam().name), run);
        // arguments[0] exists only for a tail that isn't empty; the label shows just the first
        // argument, so the pair of empty ones appears as "".
        const std::string shown = arguments.empty() ? "(none)" : "\"" + arguments[0] + "\"";
        EXPECT_EQ(result.output, usage_screens::as_stream(*GetParam().usage)) << "arguments " << shown;
        EXPECT_EQ(result.exit_status, usage_screens::exit_status) << "arguments " << shown;
        EXPECT_EQ(result.errors, usage_screens::linux_notice(GetParam().name) + "\n") << "arguments " << shown;
        // EXPECT_TRUE on the comparison keeps a failure from printing two whole card images.
        EXPECT_TRUE(support::read_text(card) == fresh) << "arguments " << shown;
        EXPECT_TRUE(is_empty_directory(work.path())) << "arguments " << shown;
    }
}

TEST_P(Usage, AsAnUnprivilegedUser) {
    e2e::ProgramRun run;
    run.unprivileged = true;
    const e2e::ProgramResult result = e2e::run_program(e2e::built_program(GetParam().name), run);
    EXPECT_EQ(result.output, usage_screens::as_stream(*GetParam().usage));
    EXPECT_EQ(result.exit_status, usage_screens::exit_status);
}

TEST_P(Usage, No87TextComesFirst) {
    e2e::ProgramRun run;
    // The value starts with two blanks, and the expected output starts at "software": the leading
    // blanks are dropped, and the text ends with CR LF before the screen.
    run.environment = {"NO87=  software floating point"};
    const e2e::ProgramResult result = e2e::run_program(e2e::built_program(GetParam().name), run);
    EXPECT_EQ(result.output, "software floating point\r\n" + usage_screens::as_stream(*GetParam().usage));
    EXPECT_EQ(result.exit_status, usage_screens::exit_status);
}

// A letter that no DOSDRIVE_ variable maps names no drive: the report, no
// key prompt with standard input from /dev/null, the failure as exit status.
TEST(UnmappedDrive, ReportOnTheRedirectedOutput) {
    struct Case {
        const char* program;
        // The text expected between "Device unavailable" and " at address"; only the first
        // program's report has a line number part.
        const char* pieces;
    };
    for (const Case c : {Case{"sramprep", " in line No line number in module SRAMPREP"},
                         Case{"hardprep", " in module HARDPREP"}}) {
        e2e::ProgramRun run;
        run.arguments = {"q:"};
        const e2e::ProgramResult result = e2e::run_program(e2e::built_program(c.program), run);
        // The address is read from the report itself, so the comparison pins the text around it
        // and not its value. The check against "<no address>" then demands that a real one was
        // found.
        const std::string address = report::address_in(result.output);
        EXPECT_EQ(result.output, "\r\nDevice unavailable" + std::string(c.pieces) + " at address " + address + "\r\n");
        EXPECT_NE(address, "<no address>");
        EXPECT_EQ(result.exit_status, 68) << c.program;
    }
}

}  // namespace
