// The built programs started as cron, a service manager or CI may start a
// job: in a session of their own, without a controlling terminal, and with
// standard handles closed (">&-"). What the programs write to a closed
// handle is lost, and nothing else: no card image ever takes a standard
// handle's number, and a card that the run does not work on is not opened.

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace {

struct ClosedCase {
    const char* what;
    const char* program;  // on E: with a card, SRAMPREP fills it
    std::vector<int> closed;
    bool card_on_e;  // false: E: has no card, and F: is the image
    int status;
};

void PrintTo(const ClosedCase& c, std::ostream* out) { *out << c.what; }

const ClosedCase closed_cases[] = {
    // The progress text goes to a closed standard output.
    {"SRAMPREP without standard output", "sramprep", {1}, true, 0},
    {"SRAMPREP without standard output and error", "sramprep", {1, 2}, true, 0},
    // The notice about E:'s missing card goes to a closed standard error.
    {"HARDPREP without standard error on a drive without a card", "hardprep", {2}, false, 71},
};

class ClosedHandles : public ::testing::TestWithParam<ClosedCase> {
protected:
    void SetUp() override {
        if (!support::have_tool("mkfs.fat") || !support::have_tool("mdir"))
            GTEST_SKIP() << "dosfstools and mtools are needed";
    }
    support::ScratchDir scratch;
};

TEST_P(ClosedHandles, TheCardGetsNothingButItsDataFile) {
    const ClosedCase& c = GetParam();
    const std::string image = scratch / "card.img";
    e2e::make_image(image, "-F 12 -s 1", 64);
    e2e::put_file(image, "NOTES.TXT", "field notes\r\n");
    const long free_before = e2e::bytes_free(image);
    const std::string before = support::read_text(image);

    e2e::ProgramRun run;
    run.arguments = {"E:"};
    if (c.card_on_e)
        run.environment = {"DOSDRIVE_E=" + image};
    else
        run.environment = {"DOSDRIVE_E=" + scratch / "no-card", "DOSDRIVE_F=" + image};
    run.detached = true;
    run.closed_handles = c.closed;
    const e2e::ProgramResult result = e2e::run_program(e2e::built_program(c.program), run);

    EXPECT_EQ(result.exit_status, c.status) << result.errors;
    if (!c.card_on_e) {
        EXPECT_TRUE(support::read_text(image) == before) << "F:'s image changed";
        return;
    }
    const support::ShellResult fsck = e2e::check_volume(image);
    EXPECT_EQ(fsck.status, 0) << fsck.output;
    EXPECT_EQ(e2e::read_file(image, "NOTES.TXT"), "field notes\r\n");
    EXPECT_EQ(e2e::file_size(image, "DATA.FIL"), free_before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedHandles, ::testing::ValuesIn(closed_cases),
                         support::CaseName());

}  // namespace
