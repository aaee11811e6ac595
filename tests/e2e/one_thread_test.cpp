// A run is one thread from start to end, whatever standard output is: the
// program is stopped in the middle of a fill, at a write to its card, and
// its threads are counted there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/stopped_fill.h"
#include "tests/support/write_stop.h"

namespace e2e {
namespace {

struct Case {
    const char* name;
    FillOutput output;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case cases[] = {
    {"OutputToDevNull", FillOutput::Null},
    {"OutputToAFile", FillOutput::File},
    {"OutputToAPipe", FillOutput::Pipe},
    {"OutputToATerminal", FillOutput::Terminal},
};

class OneThread : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (!support::have_tool("mkfs.fat"))
            GTEST_SKIP() << "dosfstools is needed";
        make_image(image, "-F 12 -s 4", 8 * 1024);
    }

    // Stopped at the card's 6th write: well into the fill's data.
    support::WriteStop stop() const { return {image, 6, false, ""}; }

    // The card's drive and the stop, as "NAME=value".
    std::vector<std::string> environment() const {
        std::vector<std::string> strings = stop().environment();
        strings.push_back("DOSDRIVE_E=" + image);
        return strings;
    }

    support::ScratchDir scratch;
    const std::string image = scratch / "card.img";
};

TEST_P(OneThread, AFillRunsOnOneThread) {
    const StoppedFill fill =
        stop_a_fill(scratch, GetParam().output, support::shell_quoted(built_program("sramprep")) + " E:", environment());
    ASSERT_TRUE(fill.stopped) << "the fill did not reach its card";
    EXPECT_TRUE(fill.output_as_asked) << fill.output;
    EXPECT_EQ(fill.threads, 1);
    EXPECT_EQ(fill.exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(Outputs, OneThread, ::testing::ValuesIn(cases), support::CaseName());

}  // namespace
}  // namespace e2e
