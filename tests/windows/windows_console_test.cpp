// The Windows programs at a console, in a real terminal: Wine gives the
// program in a tmux pane a console of the pane's size. The progress line is
// rewritten in place and the line ended for the shell.
//
// Wine's own processes of the prefix (services.exe, winedevice.exe,
// conhost.exe, wineboot.exe) have the pane's terminal as their standard
// error too, so what they print when they fail at the prefix's start under
// a heavy load ("Unhandled page fault ...", an assertion of ld.so) lands
// on the screen read here; the program's own thread is thread 0024 of
// process 0020 in such a message, the first ones of the prefix.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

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

// Wine's console on a terminal takes the terminal's first row for the
// cursor's start wherever the shell left it, and once the program waits for
// a key it draws its cells from there; a Windows console knows where its
// cursor stands. The program therefore starts here at the top of the pane,
// where the two agree, and its report and key prompt must stand where the
// Linux program puts them from there.
TEST_F(WindowsConsole, TheReportAndTheKeyPromptStandWhereTheLinuxProgramPutsThem) {
    e2e::TmuxPane pane(scratch, columns, rows, under_wine("sramprep", "Q:", 1));
    const auto at_prompt = [](const std::string& report) {
        e2e::ExpectedScreen expected(columns, rows);
        expected.rows_above(1);
        expected.teletype("\r\n" + report + "\r\n");
        expected.teletype("\r\nHit any key to return to system");
        return expected;
    };
    // The report's line, whose address the build decides and which wraps
    // past the row's end, read off the screen.
    const auto report_on = [](const std::vector<std::string>& screen) {
        std::string all;
        for (const std::string& row : screen)
            all += row;
        std::smatch found;
        const std::regex line("Device unavailable in line No line number in module SRAMPREP at address "
                              "[0-9A-F]{4}:[0-9A-F]{4}");
        return std::regex_search(all, found, line) ? found.str() : "(no report on the screen)";
    };
    const e2e::PaneCapture shown = pane.settled(
        [&](const e2e::PaneCapture& capture) { return e2e::shows(capture, at_prompt(report_on(capture.rows))); });
    const std::string report = report_on(shown.rows);
    e2e::expect_screen(shown, at_prompt(report));
    pane.send_keys("y");
    ASSERT_TRUE(pane.wait_for_end()) << "the key did not end the prompt";
    EXPECT_EQ(pane.exit_status(), 68);
}

}  // namespace
}  // namespace windows_tests
