// A run of a Windows program is one thread from start to end, whatever its
// standard output is. Under Wine every thread of a Windows process is a
// thread of its Linux process, and Wine starts none of its own in these
// programs: the program, stopped by the write stop at its card's 6th write
// (well into the fill's data), has one thread in /proc/PID/task.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/stopped_fill.h"
#include "tests/support/write_stop.h"
#include "tests/windows/wine_prefix.h"

namespace windows_tests {
namespace {

struct Case {
    const char* name;
    e2e::FillOutput output;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case cases[] = {
    {"OutputToNul", e2e::FillOutput::Null},
    {"OutputToAFile", e2e::FillOutput::File},
    {"OutputToAPipe", e2e::FillOutput::Pipe},
    {"OutputToTheConsole", e2e::FillOutput::Terminal},
};

class WindowsOneThread : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (const std::string why = why_skipped(); !why.empty())
            GTEST_SKIP() << why;
        if (!support::have_tool("mkfs.fat") || !support::have_tool("tmux"))
            GTEST_SKIP() << "dosfstools and tmux are needed";
        prefix = std::make_unique<WinePrefix>(scratch);
        e2e::make_image(image, "-F 12 -s 4", 8 * 1024);
    }

    // The card's drive, the stop and Wine's own variables, as "NAME=value".
    std::vector<std::string> environment() const {
        std::vector<std::string> strings = support::WriteStop{image, 6, false, ""}.environment();
        const std::vector<std::string> wine = prefix->environment();
        strings.insert(strings.end(), wine.begin(), wine.end());
        strings.push_back("DOSDRIVE_F=" + windows_path(image));
        return strings;
    }

    support::ScratchDir scratch;
    std::unique_ptr<WinePrefix> prefix;
    const std::string image = scratch / "card.img";
};

TEST_P(WindowsOneThread, AFillRunsOnOneThread) {
    const e2e::StoppedFill fill = e2e::stop_a_fill(
        scratch, GetParam().output, "wine " + support::shell_quoted(windows_program("sramprep")) + " F:", environment());
    ASSERT_TRUE(fill.stopped) << "the fill did not reach its card";
    EXPECT_TRUE(fill.output_as_asked) << fill.output;
    EXPECT_EQ(fill.threads, 1);
    EXPECT_EQ(fill.exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(Outputs, WindowsOneThread, ::testing::ValuesIn(cases), support::CaseName());

}  // namespace
}  // namespace windows_tests
