// The Windows programs at a console, in a real terminal: Wine gives the
// program in a tmux pane a console of the pane's size. The progress line is
// rewritten in place and the line ended for the shell.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/tmpfs_mount.h"
#include "tests/support/tmux_pane.h"
#include "tests/support/tmux_screen.h"
#include "tests/windows/wine_prefix.h"

namespace windows_tests {
namespace {

constexpr int columns = 80;
constexpr int rows = 25;

class WindowsConsole : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = why_skipped(); !why.empty())
            GTEST_SKIP() << why;
        if (!support::have_tool("tmux"))
            GTEST_SKIP() << "tmux is needed";
        prefix = std::make_unique<WinePrefix>(scratch);
    }
    e2e::PaneScript under_wine(const std::string& program, const std::string& arguments, int start_row) {
        e2e::PaneScript script;
        script.prelude = e2e::TmuxPane::rows_above(start_row);
        for (const std::string& variable : prefix->environment())
            script.environment += variable + " ";
        script.command = "wine " + support::shell_quoted(windows_program(program));
        script.arguments = arguments;
        return script;
    }
    support::ScratchDir scratch;
    std::unique_ptr<WinePrefix> prefix;
};

TEST_F(WindowsConsole, TheProgressLineIsRewrittenInPlaceAndEndsWithTheLastNumber) {
    const std::string card = scratch / "card";
    support::shell("mkdir -p " + support::shell_quoted(card));
    const std::unique_ptr<support::TmpfsMount> mount = support::TmpfsMount::mount(card, "size=1m");
    if (!mount)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    prefix->map_drive('E', card);
    e2e::TmuxPane pane(scratch, columns, rows, under_wine("sramprep", "E:", 13));
    ASSERT_TRUE(pane.wait_for_end());
    EXPECT_EQ(pane.exit_status(), 0);

    // An empty line, then the progress line with the number two past the
    // last of the card's 2048 blocks, ended for the shell's prompt.
    e2e::ExpectedScreen expected(columns, rows);
    expected.rows_above(13);
    expected.console_lines({""});
    const std::string line = "Writing sector 2050 ";
    expected.put(expected.cursor_row(), line);
    expected.set_cursor(expected.cursor_row(), static_cast<int>(line.size()) + 1);
    expected.teletype("\r\n");
    e2e::expect_screen(pane, expected);
    EXPECT_EQ(pane.modes_after(), pane.modes_before());
}

}  // namespace
}  // namespace windows_tests
