// SRAMPREP filling a card image at the console, in a real terminal: the
// progress line is rewritten in place, the final screen shows the last
// number with the cursor after its trailing space, and break keys do not
// stop the fill.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/e2e/tmux_pane.h"
#include "tests/e2e/tmux_screen.h"

namespace e2e {
namespace {

constexpr int columns = 80;
constexpr int rows = 25;
constexpr long block = 512;

class FillInTmux : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_tool("tmux") || !have_tool("mkfs.fat") || !have_tool("mdir"))
            GTEST_SKIP() << "tmux, dosfstools and mtools are needed";
    }
    PaneScript fill(const std::string& image, int start_row) {
        PaneScript script;
        script.prelude = TmuxPane::rows_above(start_row);
        script.environment = "DOSDRIVE_E=" + shell_quoted(image);
        script.program = "sramprep";
        script.arguments = "E:";
        return script;
    }
    // The screen after a full card of `blocks` blocks: an empty line, then
    // the progress line with the number two past the last whole block.
    static ExpectedScreen filled_screen(int start_row, long blocks) {
        ExpectedScreen expected(columns, rows);
        expected.rows_above(start_row);
        expected.console_lines({""});
        const std::string line = "Writing sector " + std::to_string(blocks + 2) + " ";
        expected.put(expected.cursor_row(), line);
        expected.set_cursor(expected.cursor_row(), static_cast<int>(line.size()) + 1);
        return expected;
    }
    ScratchDir scratch;
};

TEST_F(FillInTmux, ProgressLineInPlaceEndsWithTheLastNumber) {
    const std::string image = scratch / "card.img";
    make_image(image, "-F 12 -s 1", 64);
    const long free_before = bytes_free(image);
    TmuxPane pane(scratch, columns, rows, fill(image, 13));
    ASSERT_TRUE(pane.wait_for_end());
    EXPECT_EQ(pane.exit_status(), 0);
    EXPECT_EQ(file_size(image, "DATA.FIL"), free_before);
    expect_screen(pane.screen(), pane.cursor_x(), pane.cursor_y(), filled_screen(13, free_before / block));
    EXPECT_TRUE(pane.cursor_visible());
    EXPECT_EQ(pane.modes_after(), pane.modes_before());
    EXPECT_EQ(check_volume(image).status, 0);
}

// The fill is held still while the break keys arrive, so that they come
// in the middle of it whatever the machine's speed; a line typed after
// them tells that the terminal has taken them.
TEST_F(FillInTmux, BreakKeysDuringTheFillDoNotStopItAndLeaveNothingOnTheScreen) {
    const std::string image = scratch / "card.img";
    make_image(image, "-F 16", 64 * 1024);
    const long free_before = bytes_free(image);
    TmuxPane pane(scratch, columns, rows, fill(image, 5));
    ASSERT_TRUE(wait_until([&] { return pane.screen()[5].rfind("Writing sector", 0) == 0; })) << "no fill";
    ASSERT_EQ(kill(*pane.program_pid(), SIGSTOP), 0);
    ASSERT_FALSE(pane.exit_status()) << "the fill ended before the break keys could reach it";
    pane.send_keys("C-c");
    pane.send_keys("C-\\\\");
    pane.send_keys("z Enter");
    ASSERT_TRUE(wait_until([&] { return pane.waiting_input() >= 2; }));
    ASSERT_EQ(kill(*pane.program_pid(), SIGCONT), 0);

    ASSERT_TRUE(pane.wait_for_end());
    EXPECT_EQ(pane.exit_status(), 0);
    EXPECT_EQ(file_size(image, "DATA.FIL"), free_before);
    expect_screen(pane.screen(), pane.cursor_x(), pane.cursor_y(), filled_screen(5, free_before / block));
    EXPECT_EQ(pane.modes_after(), pane.modes_before());
}

}  // namespace
}  // namespace e2e
