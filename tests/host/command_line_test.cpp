/*
 * Checks both directions of the host's command tail handling: program arguments joined into the
 * bytes of a DOS tail, and the drive letter read back out of such a tail. Each half is a table of
 * cases run through one parameterized test. The two halves share no state, so a row can be added
 * to either alone.
 */
#include "pc/host/host_run.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct TailCase {
    const char* what;
    std::vector<std::string> arguments;  // after the program name
    std::string tail;
};

std::string tail_for(const std::vector<std::string>& arguments) {
    // The program name fills argv[0], and no expected tail contains it.
    std::vector<const char*> argv{"sramprep"};
    // Iterates by reference because argv keeps pointers into these strings; a copy per turn would
    // leave them dangling.
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    const std::vector<uint8_t> tail =
        pc::host::command_tail_from_arguments(static_cast<int>(argv.size()), argv.data());
    return {tail.begin(), tail.end()};
}

class CommandTailFromArguments : public testing::TestWithParam<TailCase> {};

TEST_P(CommandTailFromArguments, JoinsAsDosWouldHavePassedThem) {
    EXPECT_EQ(tail_for(GetParam().arguments), GetParam().tail);
}

// Each argument brings one space before it, so an empty one still adds a space. The tail ends at
// 126 bytes: a space and 125 characters fit exactly, while " E:" and the next space take 4 and
// leave 122 of the 200.
INSTANTIATE_TEST_SUITE_P(Table, CommandTailFromArguments, testing::Values(
    TailCase{"none", {}, ""},
    TailCase{"one", {"E:"}, " E:"},
    TailCase{"several", {"e:", "and", "more"}, " e: and more"},
    TailCase{"spaces inside an argument stay", {"E:  x"}, " E:  x"},
    TailCase{"an empty argument", {"", "E:"}, "  E:"},
    TailCase{"high bytes", {"\x81\xFF:"}, " \x81\xFF:"},
    TailCase{"exactly the room", {std::string(125, 'x')}, " " + std::string(125, 'x')},
    TailCase{"cut to the room", {"E:", std::string(200, 'y')}, " E: " + std::string(122, 'y')}),
    support::CaseName());

}  // namespace

namespace {

struct NamedCase {
    const char* what;
    const char* tail;
    std::optional<int> drive;  // 0 = A:
};

class DriveNamedIn : public testing::TestWithParam<NamedCase> {};

// Only the drive that the programs will work on is opened, so the host
// reads the tail as they do.
TEST_P(DriveNamedIn, ReadsTheDriveArgumentAsTheProgramsDo) {
    const std::string tail = GetParam().tail;
    EXPECT_EQ(pc::host::drive_named_in(std::vector<uint8_t>(tail.begin(), tail.end())), GetParam().drive)
        << '"' << tail << '"';
}

// Drives count from A: as 0, so E: is 4 and Z: is 25. Spaces alone are skipped before the letter,
// a tab is not, and the colon must follow the letter directly.
INSTANTIATE_TEST_SUITE_P(Table, DriveNamedIn, testing::Values(
    NamedCase{"upper case", " E:", 4},
    NamedCase{"lower case", " e:", 4},
    NamedCase{"spaces before and text after", "   Z:XYZ", 25},
    NamedCase{"more words after", " a: more words", 0},
    NamedCase{"empty", "", std::nullopt},
    NamedCase{"spaces only", "   ", std::nullopt},
    NamedCase{"no colon", " E", std::nullopt},
    NamedCase{"two letters", " EE:", std::nullopt},
    NamedCase{"a colon for the letter", " ::", std::nullopt},
    NamedCase{"a digit for the letter", " 1:", std::nullopt},
    NamedCase{"a tab before the letter", " \tE:", std::nullopt},
    NamedCase{"a high byte for the letter", " \xC9:", std::nullopt}),
    support::CaseName());

}  // namespace
