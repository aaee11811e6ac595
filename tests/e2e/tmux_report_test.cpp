// The failure report and the key prompt at the console, in a real
// terminal: the report goes through direct console output (the teletype),
// the prompt waits for a key typed after it, the notice on standard error
// waits until the run has given the terminal back, and the shell gets its
// terminal back as it was, also when a signal ends the wait.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <regex>
#include <string>

#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/tmux_pane.h"
#include "tests/support/tmux_screen.h"

namespace e2e {
namespace {

constexpr int columns = 80;
constexpr int rows = 25;
constexpr int device_unavailable = 68;
constexpr int disk_not_ready = 71;
const std::string prompt = "Hit any key to return to system";

// What standard error, the same terminal, says after the run about E:
// without a mapping, as the terminal shows a line end.
std::string unmapped_notice(const std::string& program) {
    return "E: is not mapped to a card (no DOSDRIVE_E): set DOSDRIVE_E to the card's image file, device or mount "
           "point, such as DOSDRIVE_E=/dev/sdb1 (see man " + program + ")\r\n";
}

class ReportInTmux : public ::testing::Test {
protected:
    void SetUp() override {
        if (!support::have_tool("tmux"))
            GTEST_SKIP() << "tmux is needed";
    }
    // E: has no mapping; a DOSDRIVE_ variable for another letter, even an
    // empty one, keeps the mtools configuration out of the drive map.
    PaneScript unmapped_drive(const std::string& program, const std::string& prelude) {
        PaneScript script;
        script.prelude = prelude;
        script.environment = "DOSDRIVE_Z=";
        script.program = program;
        script.arguments = "E:";
        return script;
    }
    // The report's line, whose address the build decides, read off the screen.
    static std::string report_line(const std::vector<std::string>& screen, const std::string& module,
                                   const std::string& failure = "Device unavailable") {
        std::string all;
        for (const std::string& row : screen)
            all += row;
        std::smatch found;
        const std::regex line(failure + " in (line No line number in )?module " + module +
                              " at address [0-9A-F]{4}:[0-9A-F]{4}");
        return std::regex_search(all, found, line) ? found.str() : "(no report on the screen)";
    }
    // The pane once it shows what `screen_for` builds around the report
    // line that the pane shows, checked as expect_screen checks.
    static PaneCapture expect_report_screen(const TmuxPane& pane, const std::string& module,
                                            const std::function<ExpectedScreen(const std::string&)>& screen_for) {
        const PaneCapture shown = pane.settled(
            [&](const PaneCapture& capture) { return shows(capture, screen_for(report_line(capture.rows, module))); });
        expect_screen(shown, screen_for(report_line(shown.rows, module)));
        return shown;
    }
    support::ScratchDir scratch;
};

TEST_F(ReportInTmux, AKeyTypedBeforeThePromptDoesNotEndItOneTypedAfterDoes) {
    TmuxPane pane(scratch, columns, rows,
                  unmapped_drive("sramprep", TmuxPane::rows_above(13) + "\n" + TmuxPane::pause_for_typing_ahead()));
    ASSERT_TRUE(wait_until([&] { return pane.prelude_done(); }));
    pane.send_keys("x");
    ASSERT_TRUE(wait_until([&] { return pane.waiting_input() > 0; })) << "the key typed ahead did not arrive";
    pane.go_on();

    ASSERT_TRUE(wait_until([&] { return pane.program_reads_input(); })) << "no key prompt";
    EXPECT_FALSE(pane.exit_status()) << "the key typed ahead ended the prompt";
    const auto at_prompt = [](const std::string& report) {
        ExpectedScreen expected(columns, rows);
        expected.rows_above(13);
        expected.teletype("\r\n" + report + "\r\n");
        expected.teletype("\r\n" + prompt);
        return expected;
    };
    const PaneCapture shown = pane.settled([&](const PaneCapture& capture) {
        return capture.rows == at_prompt(report_line(capture.rows, "SRAMPREP")).rows();
    });
    const std::string report = report_line(shown.rows, "SRAMPREP");
    EXPECT_EQ(shown.rows, at_prompt(report).rows());
    pane.send_keys("y");
    ASSERT_TRUE(pane.wait_for_end()) << "the key did not end the prompt";
    EXPECT_EQ(pane.exit_status(), device_unavailable);

    ExpectedScreen expected = at_prompt(report);
    expected.teletype("\r\n" + unmapped_notice("sramprep"));
    expect_screen(pane, expected);
    EXPECT_EQ(pane.modes_after(), pane.modes_before());
}

TEST_F(ReportInTmux, CtrlCIsAKeyAtThePrompt) {
    TmuxPane pane(scratch, columns, rows, unmapped_drive("hardprep", TmuxPane::rows_above(3)));
    ASSERT_TRUE(wait_until([&] { return pane.program_reads_input(); })) << "no key prompt";
    pane.send_keys("C-c");
    ASSERT_TRUE(pane.wait_for_end()) << "Ctrl-C did not end the prompt";
    EXPECT_EQ(pane.exit_status(), device_unavailable);
    EXPECT_EQ(pane.modes_after(), pane.modes_before());

    expect_report_screen(pane, "HARDPREP", [](const std::string& report) {
        ExpectedScreen expected(columns, rows);
        expected.rows_above(3);
        expected.teletype("\r\n" + report + "\r\n\r\n" + prompt + "\r\n" + unmapped_notice("hardprep"));
        return expected;
    });
}

// On the last row, direct console output scrolls the whole screen: the
// last row's text moves up with the rest. Input from elsewhere: no prompt.
TEST_F(ReportInTmux, OnTheLastRowTheWholeScreenScrolls) {
    PaneScript script = unmapped_drive("hardprep", TmuxPane::rows_above(rows) + "; printf 'bottom\\r'");
    script.redirections = "< /dev/null";
    TmuxPane pane(scratch, columns, rows, script);
    ASSERT_TRUE(pane.wait_for_end());
    EXPECT_EQ(pane.exit_status(), device_unavailable);

    expect_report_screen(pane, "HARDPREP", [](const std::string& report) {
        ExpectedScreen expected(columns, rows);
        expected.rows_above(rows);
        expected.put(rows, "bottom");
        expected.teletype("\r\n" + report + "\r\n" + unmapped_notice("hardprep"));
        return expected;
    });
    EXPECT_EQ(pane.modes_after(), pane.modes_before());
}

// The report stands right below the shell's lines, as it would with no
// notice at all; the notice comes below the prompt once the key has ended
// the run.
TEST_F(ReportInTmux, TheNoticeWaitsBelowUntilTheRunHasGivenTheTerminalBack) {
    const std::string card = scratch / "no-card.img";
    PaneScript script;
    script.prelude = TmuxPane::rows_above(3);
    script.environment = "DOSDRIVE_E=" + support::shell_quoted(card);
    script.program = "hardprep";
    script.arguments = "E:";
    TmuxPane pane(scratch, columns, rows, script);
    ASSERT_TRUE(wait_until([&] { return pane.program_reads_input(); })) << "no key prompt";
    const auto screen_with = [](const std::string& report, const std::string& after) {
        ExpectedScreen expected(columns, rows);
        expected.rows_above(3);
        expected.teletype("\r\n" + report + "\r\n\r\n" + prompt + after);
        return expected;
    };
    const PaneCapture at_prompt = pane.settled([&](const PaneCapture& capture) {
        return capture.rows == screen_with(report_line(capture.rows, "HARDPREP", "Disk not ready"), "").rows();
    });
    const std::string report = report_line(at_prompt.rows, "HARDPREP", "Disk not ready");
    EXPECT_EQ(at_prompt.rows, screen_with(report, "").rows());

    pane.send_keys("x");
    ASSERT_TRUE(pane.wait_for_end()) << "the key did not end the prompt";
    EXPECT_EQ(pane.exit_status(), disk_not_ready);
    expect_screen(pane,
                  screen_with(report, "\r\nE: " + card + ": No such file or directory (no card in the drive)\r\n"));
    EXPECT_EQ(pane.modes_after(), pane.modes_before());
}

// An ending signal ends the wait as a key would, and then the run, by
// that signal; the shell tells of it below the prompt's line end.
TEST_F(ReportInTmux, ASignalThatEndsTheWaitGivesTheTerminalBack) {
    struct Case {
        const char* program;
        const char* module;
        int signal;
    };
    for (const Case c : {Case{"sramprep", "SRAMPREP", SIGTERM}, Case{"hardprep", "HARDPREP", SIGHUP}}) {
        SCOPED_TRACE(c.program);
        const support::ScratchDir pane_dir;
        TmuxPane pane(pane_dir, columns, rows, unmapped_drive(c.program, TmuxPane::rows_above(3)));
        ASSERT_TRUE(wait_until([&] { return pane.program_reads_input(); })) << "no key prompt";
        ASSERT_EQ(kill(*pane.program_pid(), c.signal), 0);
        ASSERT_TRUE(pane.wait_for_end());
        EXPECT_EQ(pane.exit_status(), 128 + c.signal);
        EXPECT_EQ(pane.modes_after(), pane.modes_before());

        const auto after_prompt = [](const std::string& report) {
            ExpectedScreen expected(columns, rows);
            expected.rows_above(3);
            expected.teletype("\r\n" + report + "\r\n\r\n" + prompt + "\r\n");
            return expected;
        };
        const auto shown_so_far = [&](const PaneCapture& capture) {
            const ExpectedScreen expected = after_prompt(report_line(capture.rows, c.module));
            const auto end = static_cast<long>(expected.cursor_row()) - 1;
            return capture.cursor_visible && capture.rows.size() == expected.rows().size() &&
                   std::equal(capture.rows.begin(), capture.rows.begin() + end, expected.rows().begin());
        };
        EXPECT_TRUE(shown_so_far(pane.settled(shown_so_far)));
    }
}

}  // namespace
}  // namespace e2e
