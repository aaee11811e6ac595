// The usage screens at the console, in a real terminal: placed from the
// cursor that the terminal reports, wrapped at its width, scrolled in the
// text window so that the last row keeps what it showed; below them, once
// the terminal is given back, the line of how to map a card.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/programs/usage_screens.h"
#include "tests/support/case_name.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/tmux_pane.h"
#include "tests/support/tmux_screen.h"

namespace e2e {
namespace {

constexpr int rows = 25;

struct UsageCase {
    std::string program;
    int columns;
    bool on_last_row;  // else in the middle of the screen
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.program << " at " << c.columns << " columns" << (c.on_last_row ? ", on the last row" : "");
}

std::string name_of(const UsageCase& usage) {
    return usage.program + "_" + std::to_string(usage.columns) + (usage.on_last_row ? "_last_row" : "_middle");
}

class UsageInTmux : public ::testing::TestWithParam<UsageCase> {
protected:
    void SetUp() override {
        if (!support::have_tool("tmux"))
            GTEST_SKIP() << "tmux is needed";
    }
    support::ScratchDir scratch;
};

TEST_P(UsageInTmux, ScreenCellByCell) {
    const UsageCase& c = GetParam();
    // On the last row, the row keeps a text of its own under the cursor.
    const int start_row = c.on_last_row ? rows : 13;
    PaneScript script;
    script.prelude = TmuxPane::rows_above(start_row) + (c.on_last_row ? "; printf 'bottom\\r'" : "");
    script.program = c.program;
    TmuxPane pane(scratch, c.columns, rows, script);
    ASSERT_TRUE(pane.wait_for_end()) << "the program did not end";
    EXPECT_EQ(pane.exit_status(), usage_screens::exit_status);

    ExpectedScreen expected(c.columns, rows);
    expected.rows_above(start_row);
    if (c.on_last_row)
        expected.put(rows, "bottom");
    expected.console_lines(c.program == "sramprep" ? usage_screens::sramprep : usage_screens::hardprep);
    expected.teletype(usage_screens::linux_notice(c.program) + "\r\n");
    expect_screen(pane, expected);
    EXPECT_EQ(pane.modes_after(), pane.modes_before());
}

INSTANTIATE_TEST_SUITE_P(Programs, UsageInTmux,
                         ::testing::Values(UsageCase{"sramprep", 80, false}, UsageCase{"sramprep", 80, true},
                                           UsageCase{"sramprep", 40, false}, UsageCase{"sramprep", 40, true},
                                           UsageCase{"hardprep", 80, false}, UsageCase{"hardprep", 80, true},
                                           UsageCase{"hardprep", 40, false}, UsageCase{"hardprep", 40, true}),
                         support::CaseName());

}  // namespace
}  // namespace e2e
