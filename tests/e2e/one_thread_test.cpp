// A run is one thread from start to end, whatever standard output is: the
// program is stopped in the middle of a fill, at a write to its card, and
// its threads are counted there.

#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tmux_pane.h"
#include "tests/support/write_stop.h"

namespace e2e {
namespace {

enum class Output { Null, File, Pipe, Terminal };

struct Case {
    const char* name;
    Output output;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case cases[] = {
    {"OutputToDevNull", Output::Null},
    {"OutputToAFile", Output::File},
    {"OutputToAPipe", Output::Pipe},
    {"OutputToATerminal", Output::Terminal},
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

    // For bash: NAME='value' ...
    std::string assignments() const {
        return "DOSDRIVE_E=" + support::shell_quoted(image) + support::shell_assignments(stop().environment());
    }

    support::ScratchDir scratch;
    const std::string image = scratch / "card.img";
};

TEST_P(OneThread, AFillRunsOnOneThread) {
    if (GetParam().output == Output::Terminal) {
        PaneScript script;
        script.environment = assignments();
        script.program = "sramprep";
        script.arguments = "E:";
        TmuxPane pane(scratch, 80, 25, script);
        ASSERT_TRUE(wait_until([&] { return pane.program_pid().has_value(); }));
        const pid_t pid = *pane.program_pid();
        ASSERT_TRUE(support::wait_until_stopped(pid)) << "the fill did not reach its card";
        EXPECT_EQ(support::thread_count(pid), 1);
        ASSERT_EQ(::kill(pid, SIGCONT), 0);
        ASSERT_TRUE(pane.wait_for_end());
        EXPECT_EQ(pane.exit_status(), 0);
        return;
    }
    ProgramRun run;
    run.environment = stop().environment();
    run.environment.push_back("DOSDRIVE_E=" + image);
    // The shell makes way for the program, which keeps its pid.
    const std::string to = GetParam().output == Output::Null   ? "/dev/null"
                           : GetParam().output == Output::File ? support::shell_quoted(scratch / "out.txt")
                                                               : ">(cat >/dev/null)";
    run.arguments = {"-c", "exec \"$0\" E: > " + to, built_program("sramprep")};
    StartedProgram started("/bin/bash", run);
    ASSERT_TRUE(support::wait_until_stopped(started.pid())) << "the fill did not reach its card";
    const std::string output = std::filesystem::read_symlink("/proc/" + std::to_string(started.pid()) + "/fd/1");
    EXPECT_EQ(output.rfind(GetParam().output == Output::Null   ? "/dev/null"
                           : GetParam().output == Output::File ? scratch / "out.txt"
                                                               : "pipe:",
                           0),
              0u)
        << output;
    EXPECT_EQ(support::thread_count(started.pid()), 1);
    ASSERT_EQ(::kill(started.pid(), SIGCONT), 0);
    EXPECT_EQ(started.wait().exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(Outputs, OneThread, ::testing::ValuesIn(cases), support::CaseName());

}  // namespace
}  // namespace e2e
