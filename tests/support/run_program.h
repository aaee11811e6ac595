#pragma once
// Runs a built program as a user would from a shell: arguments, extra
// environment variables, standard input from a file (/dev/null unless
// told), standard output and standard error captured byte for byte, in a
// working directory of the test's choosing, and, when the test runs as
// root, optionally as an unprivileged user. Or as a job that cron starts:
// in a session of its own, without a controlling terminal, with some
// standard handles closed.

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

struct ProgramRun {
    std::vector<std::string> arguments;    // after the program name
    // "NAME=value", over the test's own environment, from which every
    // DOSDRIVE_ and NO87 variable is dropped first.
    std::vector<std::string> environment;
    std::string input = "/dev/null";
    std::string working_directory;         // empty: the test's own
    bool unprivileged = false;             // user and group 65534, when the test is root
    unsigned time_limit_seconds = 60;      // then SIGALRM ends a program that hangs
    bool detached = false;                 // a new session, without a controlling terminal
    std::vector<int> closed_handles;       // of 0, 1 and 2: closed when the program starts
};

struct ProgramResult {
    int exit_status = -1;  // 128 + the signal number when a signal ended it
    std::string output;    // standard output
    std::string errors;    // standard error
};

// The path of a built program: "sramprep" or "hardprep".
std::string built_program(const std::string& name);

ProgramResult run_program(const std::string& path, const ProgramRun& run = {});

// A program started and not yet waited for, so that a test can act on it
// while it runs (stopped at a staged moment, say); waited for when it goes.
class StartedProgram {
public:
    StartedProgram(const std::string& path, const ProgramRun& run);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    pid_t pid() const { return pid_; }
    ProgramResult wait();

private:
    pid_t pid_ = -1;
    int output_ = -1;
    int errors_ = -1;
    bool waited_ = false;
};

// A program whose standard output is a pipe of one page that the test
// reads. Once the pipe is full the program waits at its next write, so a
// test that stops reading holds it in the middle of its run for as long as
// it likes: a fill whose progress text is longer than the pipe cannot end.
class PipedRun {
public:
    PipedRun(const std::string& path, const ProgramRun& run);
    ~PipedRun();  // a program still running is killed
    PipedRun(const PipedRun&) = delete;
    PipedRun& operator=(const PipedRun&) = delete;

    size_t pipe_capacity() const { return capacity_; }
    // Reads standard output, a little at a time, until `text` has come;
    // false when the output ended without it.
    bool read_until(const std::string& text);
    // Reads the rest of the output and waits for the end.
    ProgramResult finish();

private:
    bool read_more();  // false at the end of the output

    int child_ = -1;
    int output_ = -1;  // the pipe's reading end
    int errors_ = -1;
    size_t capacity_ = 0;
    std::string read_;
};

}  // namespace e2e
