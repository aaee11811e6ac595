#include "pc/host/command_line.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TailCase {
    const char* what;
    std::vector<std::string> arguments;  // after the program name
    std::string tail;
};

std::string tail_for(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv{"sramprep"};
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
