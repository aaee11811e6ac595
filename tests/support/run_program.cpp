/*
 * Starts a program with fork and exec and collects its output and exit status. Arguments and
 * environment are built before the fork; the child then rewires its standard handles and becomes
 * the program, while the parent keeps the pid. StartedProgram sends both outputs to unnamed files
 * that are read after the end, whereas PipedRun reads standard output through a pipe while the
 * program runs. Either way the child is reaped once, and both destructors kill a program that
 * nobody has waited for.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace e2e {

namespace {

// An unnamed file that the child writes and the parent reads back.
int anonymous_file() {
    char name[] = "/tmp/cardprep-run-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    // Without a name the file lasts only as long as its descriptors, so nothing is left in /tmp
    // even when a test dies.
    unlink(name);
    return fd;
}

std::string read_back(int fd) {
    std::string bytes;
    char buffer[4096];
    // The child's duplicate shares this descriptor's offset, which its writes have moved to the
    // end.
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<size_t>(n));
    close(fd);
    return bytes;
}

std::string name_of(const std::string& variable) { return variable.substr(0, variable.find('=')); }

// Variables that would map a drive or change the start-up never leak in
// from the environment of whoever runs the tests.
bool left_out(const std::string& variable) {
    return variable.rfind("DOSDRIVE_", 0) == 0 || variable.rfind("NO87", 0) == 0;
}

std::vector<std::string> environment_for(const ProgramRun& run) {
    std::vector<std::string> strings;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string variable = *entry;
        // The filter applies to inherited variables only: a DOSDRIVE_ variable in the run's own
        // list still reaches the program.
        bool overridden = left_out(variable);
        for (const std::string& added : run.environment)
            overridden = overridden || name_of(added) == name_of(variable);
        if (!overridden)
            strings.push_back(variable);
    }
    strings.insert(strings.end(), run.environment.begin(), run.environment.end());
    return strings;
}

std::vector<std::string> command_for(const std::string& path, const ProgramRun& run) {
    std::vector<std::string> command;
    // setpriv replaces itself with the program, so the pid and the exit status stay the program's
    // own.
    if (run.unprivileged && geteuid() == 0)
        command = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    command.push_back(path);
    command.insert(command.end(), run.arguments.begin(), run.arguments.end());
    return command;
}

// The pointers lead into `strings`, which must stay alive and unchanged until exec; the null ends
// the list as exec needs it.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// After fork: only system calls until exec.
[[noreturn]] void become_program(const ProgramRun& run, int output, int errors, char** argv, char** envp) {
    // Comes before the open below, so a relative input path is looked up in the new directory.
    if (!run.working_directory.empty() && chdir(run.working_directory.c_str()) != 0)
        _exit(126);
    const int input = open(run.input.c_str(), O_RDONLY);
    if (input < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(errors, 2) < 0)
        _exit(126);
    if (run.detached && setsid() < 0)
        _exit(126);
    // Only after the redirections, which would otherwise open these handles again.
    for (const int handle : run.closed_handles)
        close(handle);
    // A pending alarm survives exec; a program that it ends is reported as 128 + 14 = 142.
    alarm(run.time_limit_seconds);
    execvpe(argv[0], argv, envp);
    _exit(127);
}

pid_t start(const std::string& path, const ProgramRun& run, int output, int errors) {
    std::vector<std::string> command = command_for(path, run);
    std::vector<std::string> environment = environment_for(run);
    std::vector<char*> argv = pointers_to(command);
    std::vector<char*> envp = pointers_to(environment);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0)
        become_program(run, output, errors, argv.data(), envp.data());
    return child;
}

int exit_status_of(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::string built_program(const std::string& name) {
    return std::string(CARDPREP_BINARY_DIR) + "/" + name + "/" + name;
}

StartedProgram::StartedProgram(const std::string& path, const ProgramRun& run)
    : output_(anonymous_file()), errors_(anonymous_file()) {
    pid_ = start(path, run, output_, errors_);
}

StartedProgram::~StartedProgram() {
    if (waited_)
        return;
    kill(pid_, SIGKILL);
    (void)wait();
}

ProgramResult StartedProgram::wait() {
    ProgramResult result;
    result.exit_status = exit_status_of(pid_);
    waited_ = true;
    result.output = read_back(output_);
    result.errors = read_back(errors_);
    return result;
}

ProgramResult run_program(const std::string& path, const ProgramRun& run) { return StartedProgram(path, run).wait(); }

PipedRun::PipedRun(const std::string& path, const ProgramRun& run) {
    int ends[2];
    // Close-on-exec keeps both ends out of the program, except the copy that dup2 makes as its
    // standard output, which does not inherit the flag.
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    // Asked back because the kernel may round the size up, or keep the old one when the call
    // fails.
    capacity_ = static_cast<size_t>(fcntl(ends[1], F_GETPIPE_SZ));
    output_ = ends[0];
    errors_ = anonymous_file();
    child_ = start(path, run, ends[1], errors_);
    // While the parent held a writing end, read would never report the end of the output.
    close(ends[1]);
}

PipedRun::~PipedRun() {
    if (child_ > 0) {
        kill(child_, SIGKILL);
        exit_status_of(child_);
    }
    if (output_ >= 0)
        close(output_);
    if (errors_ >= 0)
        close(errors_);
}

bool PipedRun::read_more() {
    char buffer[256];
    for (;;) {
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        read_.append(buffer, static_cast<size_t>(got));
        return true;
    }
}

bool PipedRun::read_until(const std::string& text) {
    // Searches everything read since the start, so a text that has already come returns true
    // without another read.
    while (read_.find(text) == std::string::npos)
        if (!read_more())
            return false;
    return true;
}

ProgramResult PipedRun::finish() {
    // The pipe is emptied before the wait, since a program blocked on a full pipe would never
    // exit.
    while (read_more()) {
    }
    ProgramResult result;
    result.exit_status = exit_status_of(child_);
    // Tells the destructor that the child is reaped, so it does not kill a pid that may belong to
    // another process by then.
    child_ = -1;
    result.output = read_;
    result.errors = read_back(errors_);
    errors_ = -1;
    return result;
}

}  // namespace e2e
