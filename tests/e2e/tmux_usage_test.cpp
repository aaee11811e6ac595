// The usage screens at the console, in a real terminal: placed from the
// cursor that the terminal reports, wrapped at its width, scrolled in the
// text window so that the last row keeps what it showed.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/tmux_pane.h"
#include "tests/e2e/tmux_screen.h"

namespace e2e {
namespace {

const std::vector<std::string> sramprep_usage = {
    "The purpose of SRAMPREP.EXE is to fill the RAM Card Memory with",
    "a DOS file which will be overwritten with data when the RAM Card",
    "Memory is subsequently used for data collection in a QUILLON computer.",
    "",
    "Usage is SRAMPREP x: where x is the drive letter of a PCMCIA Card Memory",
    "For example:  SRAMPREP E:",
    "",
    "Only use with a RAM Card Memory, or your hard disk will be filled! ",
    "",
    "Before using this routine format the RAM Card Memory, but do NOT",
    "add a volume label when requested, just press return.",
};

const std::vector<std::string> hardprep_usage = {
    "The purpose of HARDPREP.EXE is to put an empty DOS file on to a PCMCIA-ATA",
    "hard disk or +5V flash card. The file will be expanded as data is written",
    "to the disk in a QUILLON based data logger module.",
    "",
    "Usage is HARDPREP x: where x is the drive letter of a PCMCIA-ATA hard disk",
    "or +5V flash card. For example:  HARDPREP E:",
    "",
    "There is a different file SRAMPREP.EXE for RAM Card Memory.",
    "",
    "Before using this routine format the disk, but do NOT",
    "add a volume label when requested, just press return.",
};

constexpr int rows = 25;

struct UsageCase {
    std::string program;
    int columns;
    bool on_last_row;  // else in the middle of the screen
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.program << " at " << c.columns << " columns" << (c.on_last_row ? ", on the last row" : "");
}

std::string name_of(const ::testing::TestParamInfo<UsageCase>& info) {
    return info.param.program + "_" + std::to_string(info.param.columns) + (info.param.on_last_row ? "_last_row" : "_middle");
}

class UsageInTmux : public ::testing::TestWithParam<UsageCase> {
protected:
    void SetUp() override {
        if (!have_tool("tmux"))
            GTEST_SKIP() << "tmux is needed";
    }
    ScratchDir scratch;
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
    EXPECT_EQ(pane.exit_status(), 0);

    ExpectedScreen expected(c.columns, rows);
    expected.rows_above(start_row);
    if (c.on_last_row)
        expected.put(rows, "bottom");
    expected.console_lines(c.program == "sramprep" ? sramprep_usage : hardprep_usage);
    expect_screen(pane.screen(), pane.cursor_x(), pane.cursor_y(), expected);
    EXPECT_TRUE(pane.cursor_visible());
    EXPECT_EQ(pane.modes_after(), pane.modes_before());
}

INSTANTIATE_TEST_SUITE_P(Programs, UsageInTmux,
                         ::testing::Values(UsageCase{"sramprep", 80, false}, UsageCase{"sramprep", 80, true},
                                           UsageCase{"sramprep", 40, false}, UsageCase{"sramprep", 40, true},
                                           UsageCase{"hardprep", 80, false}, UsageCase{"hardprep", 80, true},
                                           UsageCase{"hardprep", 40, false}, UsageCase{"hardprep", 40, true}),
                         name_of);

}  // namespace
}  // namespace e2e
