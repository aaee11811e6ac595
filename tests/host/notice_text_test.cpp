/*
 * Table test of pc::host::printable, each case pairing a raw text with what must come out. Control
 * bytes and bytes that form no valid UTF-8 turn into \x and two hex digits, while plain ASCII and
 * well-formed letters pass unchanged.
 */
#include "pc/host/notice_board.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_name.h"

namespace {

struct PrintableCase {
    const char* what;
    std::string text;
    std::string shown;
};

void PrintTo(const PrintableCase& c, std::ostream* out) { *out << c.what; }

class Printable : public testing::TestWithParam<PrintableCase> {};

TEST_P(Printable, EscapesWhatWouldSteerATerminal) { EXPECT_EQ(pc::host::printable(GetParam().text), GetParam().shown); }

// U+009B is well-formed UTF-8, yet both its bytes are escaped. Its literals are split after \x9B
// because a hex escape would take in the 2 as well; the NUL case passes its length, or the text
// would end at the zero.
INSTANTIATE_TEST_SUITE_P(Table, Printable, testing::Values(
    PrintableCase{"plain text", "E: /media/card: nothing is mounted there", "E: /media/card: nothing is mounted there"},
    PrintableCase{"escape sequences", "/tmp/\x1B[2J\x1B]0;x\x07", "/tmp/\\x1B[2J\\x1B]0;x\\x07"},
    PrintableCase{"line ends, tab, DEL", "a\rb\nc\td\x7F", "a\\x0Db\\x0Ac\\x09d\\x7F"},
    PrintableCase{"NUL", std::string("a\0b", 3), "a\\x00b"},
    PrintableCase{"UTF-8 letters stay", "/media/K\xC3\xA4rtchen/\xE2\x82\xAC/\xF0\x9F\x92\xBE",
                  "/media/K\xC3\xA4rtchen/\xE2\x82\xAC/\xF0\x9F\x92\xBE"},
    PrintableCase{"a C1 control in UTF-8", "a\xC2\x9B" "2Jb", "a\\xC2\\x9B2Jb"},
    PrintableCase{"a raw C1 byte", "a\x9B" "2J", "a\\x9B2J"},
    PrintableCase{"Latin-1 bytes", "caf\xE9!", "caf\\xE9!"},
    PrintableCase{"a cut sequence at the end", "x\xE2\x82", "x\\xE2\\x82"},
    PrintableCase{"an overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
    PrintableCase{"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"}),
    support::CaseName());

}  // namespace
