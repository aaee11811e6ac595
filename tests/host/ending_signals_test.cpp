// The ending signals' one handler: it records the first ending signal,
// runs every action registered at that moment and nothing else, leaves an
// ignored signal ignored, gives a fault of the program's own back to the
// disposition of before, and after the run the process ends by the signal
// it recorded. Each case runs in a child, whose dispositions the test may
// change.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/posix/signals.h"

namespace pc::host {
namespace {

template <class Body>
int wait_status_of_child(Body body) {
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

volatile sig_atomic_t first_ran = 0;
volatile sig_atomic_t second_ran = 0;
void first_step() { first_ran = first_ran + 1; }
void second_step() { second_ran = second_ran + 1; }

TEST(EndingSignals, EveryActionRegisteredRunsAndTheRunGoesOnToItsEnd) {
    const int status = wait_status_of_child([] {
        posix::EndingSignals ending;
        {
            EndingAction first(first_step);
            EndingAction second(second_step);
            raise(SIGHUP);
            if (first_ran != 1 || second_ran != 1 || posix::ending_signal() != SIGHUP)
                return 91;
        }
        EndingAction again(second_step);
        raise(SIGTERM);
        if (first_ran != 1 || second_ran != 2 || posix::ending_signal() != SIGHUP)
            return 92;
        ending.end_by_received_signal();
        return 93;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

TEST(EndingSignals, WithoutASignalTheRunEndsAsItWouldAndTheDispositionsAreBack) {
    const int status = wait_status_of_child([] {
        {
            posix::EndingSignals ending;
            ending.end_by_received_signal();
        }
        struct sigaction after {};
        sigaction(SIGTERM, nullptr, &after);
        return after.sa_handler == SIG_DFL ? 0 : 91;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(EndingSignals, AnIgnoredSignalStaysIgnoredAndEndsNothing) {
    const int status = wait_status_of_child([] {
        signal(SIGHUP, SIG_IGN);
        {
            posix::EndingSignals ending;
            raise(SIGHUP);
            if (posix::ending_signal() != 0)
                return 91;
            ending.end_by_received_signal();
        }
        struct sigaction after {};
        sigaction(SIGHUP, nullptr, &after);
        return after.sa_handler == SIG_IGN ? 0 : 92;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A fault of the program's own is no request to end the run: it goes to
// the disposition of before (the default here, whatever a sanitizer set),
// so the process ends by it where it stands instead of going on, or
// faulting again and again.
TEST(EndingSignals, AFaultOfTheProgramsOwnEndsItAtOnce) {
    const int status = wait_status_of_child([] {
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        signal(SIGSEGV, SIG_DFL);
        void* const page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        posix::EndingSignals ending;
        EndingAction first(first_step);
        [[maybe_unused]] const int read = *static_cast<volatile int*>(page);
        return first_ran == 0 && posix::ending_signal() == 0 ? 91 : 92;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
}

}  // namespace
}  // namespace pc::host
