/*
 * Runs a fill until the write stop holds it, looks at the process in /proc, then sends SIGCONT and
 * collects the exit status. A terminal run goes through a tmux pane; the other outputs go through
 * bash with a redirection. A run that does not stop in time returns early with the defaults, so
 * the other fields count only when `stopped` is true.
 */
#include "tests/support/stopped_fill.h"

#include <signal.h>

#include <filesystem>
#include <system_error>

#include "tests/support/run_program.h"
#include "tests/support/shell.h"
#include "tests/support/tmux_pane.h"
#include "tests/support/write_stop.h"

namespace e2e {

namespace {

StoppedFill at_a_terminal(const support::ScratchDir& scratch, const std::string& command,
                          const std::vector<std::string>& environment) {
    StoppedFill fill;
    PaneScript script;
    script.environment = support::shell_assignments(environment);
    script.command = command;
    TmuxPane pane(scratch, 80, 25, script);
    // The pid is dereferenced below, so the pane's script must have reported it first.
    if (!wait_until([&] { return pane.program_pid().has_value(); }))
        return fill;
    const pid_t pid = *pane.program_pid();
    fill.stopped = support::wait_until_stopped(pid);
    if (!fill.stopped)
        return fill;
    fill.threads = support::thread_count(pid);
    fill.output_as_asked = true;
    ::kill(pid, SIGCONT);
    // Without an end in time, or a recorded status, the result is -1.
    if (pane.wait_for_end())
        fill.exit_status = pane.exit_status().value_or(-1);
    return fill;
}

}  // namespace

StoppedFill stop_a_fill(const support::ScratchDir& scratch, FillOutput output, const std::string& command,
                        const std::vector<std::string>& environment) {
    if (output == FillOutput::Terminal)
        return at_a_terminal(scratch, command, environment);
    StoppedFill fill;
    ProgramRun run;
    run.environment = environment;
    // The shell makes way for the program, which keeps its pid; a pipe's
    // reader reads for as long as anything writes to it.
    const std::string to = output == FillOutput::Null   ? "/dev/null"
                           : output == FillOutput::File ? support::shell_quoted(scratch / "out.txt")
                                                        : ">(cat >/dev/null)";
    run.arguments = {"-c", "exec " + command + " > " + to};
    StartedProgram started("/bin/bash", run);
    fill.stopped = support::wait_until_stopped(started.pid());
    if (!fill.stopped)
        return fill;
    std::error_code error;
    // Read before SIGCONT, as the link goes with the process. On an error the path is empty, which
    // leaves output_as_asked false.
    fill.output = std::filesystem::read_symlink("/proc/" + std::to_string(started.pid()) + "/fd/1", error);
    const std::string asked = output == FillOutput::Null   ? "/dev/null"
                              : output == FillOutput::File ? scratch / "out.txt"
                                                           : "pipe:";
    // A prefix is enough: a pipe's link carries its inode number, as in "pipe:[4711]".
    fill.output_as_asked = fill.output.starts_with(asked);
    fill.threads = support::thread_count(started.pid());
    ::kill(started.pid(), SIGCONT);
    fill.exit_status = started.wait().exit_status;
    return fill;
}

}  // namespace e2e
