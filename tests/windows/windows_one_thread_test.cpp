// A run of a Windows program is one thread from start to end, whatever its
// standard output is. Under Wine every thread of a Windows process is a
// thread of its Linux process, and Wine starts none of its own in these
// programs: the program, stopped by the write stop at its card's 6th write
// (well into the fill's data), has one thread in /proc/PID/task.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pc/posix/file_descriptor.h"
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

    // The same, for bash: NAME='value' ...
    std::string assignments() const {
        std::string text;
        for (const std::string& variable : environment()) {
            const size_t equals = variable.find('=');
            text += variable.substr(0, equals + 1) + support::shell_quoted(variable.substr(equals + 1)) + " ";
        }
        return text;
    }

    support::ScratchDir scratch;
    std::unique_ptr<WinePrefix> prefix;
    const std::string image = scratch / "card.img";
};

TEST_P(WindowsOneThread, AFillRunsOnOneThread) {
    const std::string program = windows_program("sramprep");
    if (GetParam().output == Output::Console) {
        e2e::PaneScript script;
        script.environment = assignments();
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
    // A FIFO is a pipe that the program is started on by name; the test
    // reads it once the program goes on, so that a full pipe holds nothing up.
    const std::string fifo = scratch / "output";
    pc::posix::OwnedFd reader;
    std::string to = GetParam().output == Output::Nul ? "/dev/null" : scratch / "out.txt";
    if (GetParam().output == Output::Pipe) {
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        reader.reset(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        ASSERT_TRUE(reader.valid());
        to = fifo;
    }
    e2e::ProgramRun run;
    run.environment = environment();
    // The shell makes way for Wine, which keeps its pid: the program's process.
    run.arguments = {"-c", "exec wine \"$0\" F: >" + support::shell_quoted(to), program};
    e2e::StartedProgram started("/bin/sh", run);
    ASSERT_TRUE(support::wait_until_stopped(started.pid())) << "the fill did not reach its card";
    EXPECT_EQ(support::thread_count(started.pid()), 1);
    ASSERT_EQ(::kill(started.pid(), SIGCONT), 0);
    if (reader.valid()) {
        ::fcntl(reader.get(), F_SETFL, 0);
        char buffer[4096];
        while (::read(reader.get(), buffer, sizeof buffer) > 0) {
        }
    }
    const e2e::ProgramResult result = started.wait();
    EXPECT_EQ(result.exit_status, 0) << result.errors;
}

INSTANTIATE_TEST_SUITE_P(Outputs, WindowsOneThread, ::testing::ValuesIn(cases), support::CaseName());

}  // namespace
}  // namespace windows_tests
