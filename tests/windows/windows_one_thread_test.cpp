// A run of a Windows program is one thread from start to end, whatever its
// standard output is. Under Wine every thread of a Windows process is a
// thread of its Linux process, and Wine starts none of its own in these
// programs: the program, stopped by the write stop at its card's 6th write
// (well into the fill's data), has one thread in /proc/PID/task.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/tmux_pane.h"
#include "tests/support/wait.h"
#include "tests/support/write_stop.h"
#include "tests/windows/wine_prefix.h"

namespace windows_tests {
namespace {

enum class Output { Nul, File, Pipe, Console };

struct Case {
    const char* name;
    Output output;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case cases[] = {
    {"OutputToNul", Output::Nul},
    {"OutputToAFile", Output::File},
    {"OutputToAPipe", Output::Pipe},
    {"OutputToTheConsole", Output::Console},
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
    const std::string program = windows_program("sramprep");
    if (GetParam().output == Output::Console) {
        e2e::PaneScript script;
        script.environment = support::shell_assignments(environment());
        script.command = "wine " + support::shell_quoted(program);
        script.arguments = "F:";
        e2e::TmuxPane pane(scratch, 80, 25, script);
        ASSERT_TRUE(support::wait_until([&] { return pane.program_pid().has_value(); }));
        const pid_t pid = *pane.program_pid();
        ASSERT_TRUE(support::wait_until_stopped(pid)) << "the fill did not reach its card";
        EXPECT_EQ(support::thread_count(pid), 1);
        ASSERT_EQ(::kill(pid, SIGCONT), 0);
        ASSERT_TRUE(pane.wait_for_end());
        EXPECT_EQ(pane.exit_status(), 0);
        return;
    }
    e2e::ProgramRun run;
    run.environment = environment();
    // The shell makes way for Wine, which keeps its pid: the program's
    // process. A pipe's reader reads for as long as anything writes to it.
    const std::string to = GetParam().output == Output::Nul    ? "/dev/null"
                           : GetParam().output == Output::File ? support::shell_quoted(scratch / "out.txt")
                                                                : ">(cat >/dev/null)";
    run.arguments = {"-c", "exec wine \"$0\" F: > " + to, program};
    e2e::StartedProgram started("/bin/bash", run);
    ASSERT_TRUE(support::wait_until_stopped(started.pid())) << "the fill did not reach its card";
    EXPECT_EQ(support::thread_count(started.pid()), 1);
    ASSERT_EQ(::kill(started.pid(), SIGCONT), 0);
    const e2e::ProgramResult result = started.wait();
    EXPECT_EQ(result.exit_status, 0) << result.errors;
}

INSTANTIATE_TEST_SUITE_P(Outputs, WindowsOneThread, ::testing::ValuesIn(cases), support::CaseName());

}  // namespace
}  // namespace windows_tests
