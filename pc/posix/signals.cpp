#include "pc/posix/signals.h"

#include <poll.h>
#include <pthread.h>

#include <cerrno>
#include <csignal>

namespace pc::posix {

namespace {

// What the handler reaches: plain words and lock-free atomics only.
volatile sig_atomic_t received = 0;

struct sigaction previous[NSIG]{};
volatile sig_atomic_t installed[NSIG]{};

// The signals whose default disposition ends the process, but for the
// break keys, a lost output and a file size limit (BreakKeysIgnored), and
// SIGKILL, which no handler can take.
constexpr int named_ending_signals[] = {SIGHUP,  SIGTERM, SIGUSR1,   SIGUSR2, SIGALRM,   SIGVTALRM,
                                        SIGPROF, SIGXCPU, SIGIO,     SIGPWR,  SIGSTKFLT, SIGSYS,
                                        SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGILL,    SIGSEGV};

// The signals that the program's own faults raise; another process may
// send them too.
bool is_fault_signal(int signal) {
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE || signal == SIGTRAP ||
           signal == SIGSYS;
}

bool is_ending_signal(int signal) {
    for (int named : named_ending_signals)
        if (signal == named)
            return true;
    return signal >= SIGRTMIN && signal <= SIGRTMAX;
}

template <class Visit>
void for_each_ending_signal(Visit visit) {
    for (int signal = 1; signal < NSIG; ++signal)
        if (is_ending_signal(signal))
            visit(signal);
}

sigset_t ending_set() {
    sigset_t set;
    sigemptyset(&set);
    for_each_ending_signal([&set](int signal) { sigaddset(&set, signal); });
    return set;
}

// A fault of the program's own (the kernel raised it) is no request to
// end: it goes to the disposition of before, as if the run had none.
// SIGSEGV, SIGBUS, SIGILL and SIGFPE come again from the same instruction
// once the handler returns; the others are raised again.
void give_fault_back(int signal) {
    sigaction(signal, &previous[signal], nullptr);
    installed[signal] = 0;
    if (signal == SIGTRAP || signal == SIGSYS)
        raise(signal);
}

void on_ending_signal(int signal, siginfo_t* info, void*) {
    const int saved_errno = errno;
    if (is_fault_signal(signal) && info && info->si_code > 0) {
        give_fault_back(signal);
    } else {
        if (received == 0)
            received = signal;
        host::run_ending_actions();
    }
    errno = saved_errno;
}

// Keeps the ending signals from their handler for the object's lifetime:
// one that comes meanwhile is handled when the object goes.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        const sigset_t held = ending_set();
        pthread_sigmask(SIG_BLOCK, &held, &saved_);
    }
    ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t saved_{};
};

void ignore(int signal, struct sigaction* saved) {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, saved);
}

void restore_dispositions() {
    for_each_ending_signal([](int signal) {
        if (installed[signal])
            sigaction(signal, &previous[signal], nullptr);
        installed[signal] = 0;
    });
}

}  // namespace

EndingSignals::EndingSignals() {
    received = 0;
    const sigset_t all_ending = ending_set();
    for_each_ending_signal([&all_ending](int signal) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN)
            return;
        struct sigaction action {};
        action.sa_sigaction = on_ending_signal;
        action.sa_mask = all_ending;
        // The flow's own system calls go on; the waits that a signal ends
        // are the ones that ask (wait_for_input_unless_ending).
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigaction(signal, &action, &previous[signal]);
        installed[signal] = 1;
    });
}

EndingSignals::~EndingSignals() { restore_dispositions(); }

void EndingSignals::end_by_received_signal() {
    const int signal = received;
    if (signal == 0)
        return;
    restore_dispositions();
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal, &default_action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

int ending_signal() { return received; }

const volatile sig_atomic_t& ending_signal_word() { return received; }

namespace {

// Waits until `fd` has one of `events` (or an error); false when an ending
// signal comes first or has come already. The signal handler itself may
// ask: the signal has come then, and nothing waits.
bool wait_unless_ending(int fd, short events) {
    if (received != 0)
        return false;
    // Held between the look at the record and the wait, which lets them in
    // again: a signal that comes in between ends the wait instead of being
    // missed by it.
    EndingSignalsHeld held;
    sigset_t during_wait;
    pthread_sigmask(SIG_SETMASK, nullptr, &during_wait);
    for_each_ending_signal([&during_wait](int signal) { sigdelset(&during_wait, signal); });
    while (received == 0) {
        pollfd entry{fd, events, 0};
        const int n = ppoll(&entry, 1, nullptr, &during_wait);
        if (n > 0 || (n < 0 && errno != EINTR))
            return true;
    }
    return false;
}

}  // namespace

bool wait_for_input_unless_ending(int fd) { return wait_unless_ending(fd, POLLIN); }

bool wait_for_room_unless_ending(int fd) { return wait_unless_ending(fd, POLLOUT); }

BreakKeysIgnored::BreakKeysIgnored() {
    ignore(SIGINT, &interrupt_);
    ignore(SIGQUIT, &quit_);
    ignore(SIGPIPE, &pipe_);
    ignore(SIGXFSZ, &file_size_);
}

BreakKeysIgnored::~BreakKeysIgnored() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
    sigaction(SIGPIPE, &pipe_, nullptr);
    sigaction(SIGXFSZ, &file_size_, nullptr);
}

}  // namespace pc::posix
