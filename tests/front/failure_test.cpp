/*
 * Looks up the text of one failure number per table row and compares it with the expected wording;
 * a number without a text of its own gives "Unprintable error".
 */
#include "front/failure.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
    uint16_t number;
    const char* text;
};

class FailureText : public testing::TestWithParam<TextCase> {};

TEST_P(FailureText, OfTheNumber) { EXPECT_EQ(front::failure_text(GetParam().number), GetParam().text); }

std::string name_of(const TextCase& text) { return "number_" + std::to_string(text.number); }

// The closing rows probe the gaps: 26 lies between 25 and 27, 62 between 61 and 63, 73 just after
// 72, and 255 is the highest value of a byte. They must not pick up a neighbour's text.
INSTANTIATE_TEST_SUITE_P(Table, FailureText, testing::Values(
    TextCase{5, "Illegal function call"},
    TextCase{6, "Overflow"},
    TextCase{11, "Division by zero"},
    TextCase{24, "Device timeout"},
    TextCase{25, "Device fault"},
    TextCase{27, "Out of paper"},
    TextCase{53, "File not found"},
    TextCase{57, "Device I/O error"},
    TextCase{61, "Disk full"},
    TextCase{63, "Bad record number"},
    TextCase{67, "Too many files"},
    TextCase{68, "Device unavailable"},
    TextCase{70, "Permission denied"},
    TextCase{71, "Disk not ready"},
    TextCase{72, "Disk-media error"},
    TextCase{75, "Path/File access error"},
    TextCase{76, "Path not found"},
    TextCase{1, "Unprintable error"},
    TextCase{26, "Unprintable error"},
    TextCase{62, "Unprintable error"},
    TextCase{73, "Unprintable error"},
    TextCase{255, "Unprintable error"}),
    support::CaseName());

}  // namespace
