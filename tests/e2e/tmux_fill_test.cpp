// SRAMPREP filling a card image at the console, in a real terminal: the
// progress line is rewritten in place, the final screen shows the last
// number, the line is ended for the shell's prompt, a notice comes below
// it after the run, and break keys do not stop the fill.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "pc/host/host_file.h"
#include "tests/support/concat.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/tmux_pane.h"
#include "tests/support/tmux_screen.h"
#include "tests/support/write_stop.h"

namespace e2e {
namespace {

constexpr int columns = 80;
constexpr int rows = 25;
constexpr long block = 512;

class FillInTmux : public ::testing::Test {
protected:
    void SetUp() override {
        if (!support::have_tool("tmux") || !support::have_tool("mkfs.fat") || !support::have_tool("mdir"))
            GTEST_SKIP() << "tmux, dosfstools and mtools are needed";
    }
    PaneScript fill(const std::string& image, int start_row) {
        PaneScript script;
        script.prelude = TmuxPane::rows_above(start_row);
        script.environment = "DOSDRIVE_E=" + support::shell_quoted(image);
        script.program = "sramprep";
        script.arguments = "E:";
        return script;
    }
    // The screen after a full card of `blocks` blocks: an empty line, then
    // the progress line with the number two past the last whole block,
    // ended for the shell's prompt.
    static ExpectedScreen filled_screen(int start_row, long blocks) {
        ExpectedScreen expected(columns, rows);
        expected.rows_above(start_row);
        expected.console_lines({""});
        const std::string line = "Writing sector " + std::to_string(blocks + 2) + " ";
        expected.put(expected.cursor_row(), line);
        expected.set_cursor(expected.cursor_row(), static_cast<int>(line.size()) + 1);
        expected.teletype("\r\n");
        return expected;
    }
    // How many writes to the card a fill of a copy of `image` makes.
    long writes_of_a_fill(const std::string& image) {
        const std::string copy = scratch / "copy.img";
        support::shell("cp " + support::shell_quoted(image) + " " + support::shell_quoted(copy));
        const support::WriteStop count{copy, 0, false, scratch / "writes"};
        ProgramRun run;
        run.arguments = {"E:"};
        run.environment = count.environment();
        run.environment.push_back("DOSDRIVE_E=" + copy);
        if (run_program(built_program("sramprep"), run).exit_status != 0)
            return -1;
        return support::counted_writes(count.count_file);
    }
    support::ScratchDir scratch;
};

TEST_F(FillInTmux, ProgressLineInPlaceEndsWithTheLastNumber) {
    const std::string image = scratch / "card.img";
    make_image(image, "-F 12 -s 1", 64);
    const long free_before = bytes_free(image);
    TmuxPane pane(scratch, columns, rows, fill(image, 13));
    ASSERT_TRUE(pane.wait_for_end());
    EXPECT_EQ(pane.exit_status(), 0);
    EXPECT_EQ(file_size(image, "DATA.FIL"), free_before);
    expect_screen(pane, filled_screen(13, free_before / block));
    EXPECT_EQ(pane.modes_after(), pane.modes_before());
    EXPECT_EQ(check_volume(image).status, 0);
}

// A card with a volume label is filled all the same; the notice that says
// so comes below the last frame, once the terminal has been given back.
TEST_F(FillInTmux, ANoticeComesBelowTheLastFrame) {
    const std::string image = scratch / "card.img";
    make_image(image, "-F 12 -s 1 -n LOGGER", 64);
    const long free_before = bytes_free(image);
    TmuxPane pane(scratch, columns, rows, fill(image, 13));
    ASSERT_TRUE(pane.wait_for_end());
    EXPECT_EQ(pane.exit_status(), 0);
    EXPECT_EQ(file_size(image, "DATA.FIL"), free_before);
    ExpectedScreen expected = filled_screen(13, free_before / block);
    expected.teletype("E: " + image + " has the volume label \"LOGGER\", which the logger's cards should not have: "
                      "remove it with mlabel -c -i " + image + " ::\r\n");
    expect_screen(pane, expected);
    EXPECT_EQ(pane.modes_after(), pane.modes_before());
}

// The fill is stopped at a write in its middle while the break keys
// arrive, so that they come in the middle of it whatever the machine's
// speed; a line typed after them tells that the terminal has taken them.
TEST_F(FillInTmux, BreakKeysDuringTheFillDoNotStopItAndLeaveNothingOnTheScreen) {
    const std::string image = scratch / "card.img";
    make_image(image, "-F 12 -s 1", 2048);
    const long free_before = bytes_free(image);
    const long writes = writes_of_a_fill(image);
    ASSERT_GT(writes, 2);

    support::WriteStop stop{image, writes / 2, false, ""};
    PaneScript script = fill(image, 5);
    script.environment += support::shell_assignments(stop.environment());
    TmuxPane pane(scratch, columns, rows, script);
    ASSERT_TRUE(wait_until([&] { return pane.program_pid().has_value(); }));
    const pid_t pid = *pane.program_pid();
    ASSERT_TRUE(support::wait_until_stopped(pid)) << "the fill did not reach its middle";
    ASSERT_TRUE(support::ignores_signal(pid, SIGINT));
    ASSERT_TRUE(support::ignores_signal(pid, SIGQUIT));
    pane.send_keys("C-c");
    pane.send_keys("C-\\\\");
    pane.send_keys("z Enter");
    ASSERT_TRUE(wait_until([&] { return pane.waiting_input() >= 2; }));
    ASSERT_EQ(kill(pid, SIGCONT), 0);

    ASSERT_TRUE(pane.wait_for_end());
    EXPECT_EQ(pane.exit_status(), 0);
    EXPECT_EQ(file_size(image, "DATA.FIL"), free_before);
    expect_screen(pane, filled_screen(5, free_before / block));
    EXPECT_EQ(pane.modes_after(), pane.modes_before());
}

// SIGTERM or SIGHUP while the fill writes to the console: the fill is
// stopped in the middle of its data, the signal sent, the fill let go on.
// It ends by the signal with its file closed at the blocks it counted; the
// terminal has its modes back and shows the cursor, and the screen the
// progress line as a card full there leaves it. (The shell then tells of
// the signal after the line.)
TEST_F(FillInTmux, AnEndingSignalClosesTheFileAndGivesTheTerminalBack) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const support::ScratchDir run_dir;
        const std::string image = run_dir / "card.img";
        make_image(image, "-F 16 -s 4", 16 * 1024);
        const long full = writes_of_a_fill(image) > 0 ? file_size(scratch / "copy.img", "DATA.FIL") : -1;
        ASSERT_GT(full, 0);
        const long middle_run = full / static_cast<long>(pc::host::HostFile::default_run_bytes) / 2;

        support::WriteStop stop{image, middle_run, false, ""};
        PaneScript script = fill(image, 5);
        script.environment += support::shell_assignments(stop.environment());
        TmuxPane pane(run_dir, columns, rows, script);
        ASSERT_TRUE(wait_until([&] { return pane.program_pid().has_value(); }));
        const pid_t pid = *pane.program_pid();
        ASSERT_TRUE(support::wait_until_stopped(pid)) << "the fill did not reach its middle";
        ASSERT_EQ(kill(pid, signal), 0);
        ASSERT_EQ(kill(pid, SIGCONT), 0);

        ASSERT_TRUE(pane.wait_for_end());
        EXPECT_EQ(pane.exit_status(), 128 + signal);
        EXPECT_EQ(pane.modes_after(), pane.modes_before());
        const long size = file_size(image, "DATA.FIL");
        EXPECT_GT(size, 0);
        EXPECT_LT(size, full);
        EXPECT_EQ(check_volume(image).status, 0);
        const ExpectedScreen expected = filled_screen(5, size / block);
        // The progress line stands above the cursor, which the end put on the next row.
        const size_t progress_row = static_cast<size_t>(expected.cursor_row()) - 2;
        const std::string& progress = expected.rows()[progress_row];
        const std::string line = progress.substr(0, progress.find_last_not_of(' ') + 2);
        const auto drawn = [&](const PaneCapture& capture) {
            return capture.cursor_visible && capture.rows.size() > progress_row &&
                   capture.rows[progress_row].rfind(line, 0) == 0;
        };
        const PaneCapture shown = pane.settled(drawn);
        ASSERT_TRUE(drawn(shown)) << "row " << progress_row + 1 << ": " << shown.rows.at(progress_row);
        EXPECT_EQ(std::vector<std::string>(shown.rows.begin(), shown.rows.begin() + static_cast<long>(progress_row)),
                  std::vector<std::string>(expected.rows().begin(),
                                           expected.rows().begin() + static_cast<long>(progress_row)));
    }
}

}  // namespace
}  // namespace e2e
