/*
 * Runs a table of raw command-tail bytes through read_command_tail and passes the result on to
 * data_file_path, so each row pins both steps at once. The tail loses its leading spaces, ends at
 * the first CR or NUL or else with the bytes, and has a to z raised. A path comes out only when
 * the second character is a colon; it is then the first two characters and DATA.FIL, whatever
 * follows them.
 */
#include "front/command_tail.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace {

using front::data_file_path;
using front::read_command_tail;

struct TailCase {
    const char* what;
    std::string psp;  // the bytes from PSP:81h on
    std::string tail;
    std::optional<std::string> path;
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << c.what; }

class CommandTail : public testing::TestWithParam<TailCase> {};

TEST_P(CommandTail, CopyAndDataFilePath) {
    const TailCase& c = GetParam();
    const std::vector<uint8_t> psp(c.psp.begin(), c.psp.end());
    const std::string tail = read_command_tail(psp);
    EXPECT_EQ(tail, c.tail);
    EXPECT_EQ(data_file_path(tail), c.path);
}

const std::string cr = "\r";

// Rows with a NUL give std::string an explicit length, since a bare literal would be cut at the
// NUL. The whole-room row is 3 + 123 + 1 = 127 bytes, as many as lie from PSP:81h to PSP:FFh.
INSTANTIATE_TEST_SUITE_P(Table, CommandTail, testing::Values(
    TailCase{"empty", cr, "", std::nullopt},
    TailCase{"spaces only", "     " + cr, "", std::nullopt},
    TailCase{"drive", " E:" + cr, "E:", "E:DATA.FIL"},
    TailCase{"lower case", " e:" + cr, "E:", "E:DATA.FIL"},
    TailCase{"leading spaces", "    E:" + cr, "E:", "E:DATA.FIL"},
    TailCase{"letter alone", " E" + cr, "E", std::nullopt},
    TailCase{"colon alone", " :" + cr, ":", std::nullopt},
    TailCase{"tab first", " \tE:" + cr, "\tE:", std::nullopt},
    TailCase{"two letters", " EE:" + cr, "EE:", std::nullopt},
    TailCase{"backslash after the colon", " E:\\" + cr, "E:\\", "E:DATA.FIL"},
    TailCase{"further words", " e:cards and more  " + cr, "E:CARDS AND MORE  ", "E:DATA.FIL"},
    TailCase{"digit", " 1:" + cr, "1:", "1:DATA.FIL"},
    TailCase{"two colons", " ::" + cr, "::", "::DATA.FIL"},
    TailCase{"ends at CR", " e:\rx" + cr, "E:", "E:DATA.FIL"},
    TailCase{"ends at NUL", std::string(" e:\0x\r", 6), "E:", "E:DATA.FIL"},
    TailCase{"NUL first", std::string(" \0E:\r", 5), "", std::nullopt},
    TailCase{"no CR at all", " e:", "E:", "E:DATA.FIL"},
    TailCase{"only a to z change", " `az{@AZ[" + cr, "`AZ{@AZ[", std::nullopt},
    TailCase{"bytes 80h to FFh stay", " \x82:\xE9\xFF" + cr, "\x82:\xE9\xFF", "\x82:DATA.FIL"},
    TailCase{"the whole room", " E:" + std::string(123, 'q') + cr, "E:" + std::string(123, 'Q'), "E:DATA.FIL"}),
    support::CaseName());

}  // namespace
