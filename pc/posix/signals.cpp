#include "pc/posix/signals.h"

#include <poll.h>
#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace pc::host {

namespace {

constexpr int ending_signals[] = {SIGTERM, SIGHUP};

// What the handler reaches: plain words and lock-free atomics only.
volatile sig_atomic_t received = 0;

struct sigaction previous[std::size(ending_signals)]{};
bool installed[std::size(ending_signals)]{};

sigset_t ending_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : ending_signals)
        sigaddset(&set, signal);
    return set;
}

void on_ending_signal(int signal) {
    const int saved_errno = errno;
    if (received == 0)
        received = signal;
    run_ending_actions();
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
    for (size_t i = 0; i < std::size(ending_signals); ++i) {
        if (installed[i])
            sigaction(ending_signals[i], &previous[i], nullptr);
        installed[i] = false;
    }
}

}  // namespace

EndingSignals::EndingSignals() {
    received = 0;
    for (size_t i = 0; i < std::size(ending_signals); ++i) {
        struct sigaction current {};
        sigaction(ending_signals[i], nullptr, &current);
        if (current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = on_ending_signal;
        action.sa_mask = ending_set();
        // The flow's own system calls go on; the waits that a signal ends
        // are the ones that ask (wait_for_input_unless_ending).
        action.sa_flags = SA_RESTART;
        sigaction(ending_signals[i], &action, &previous[i]);
        installed[i] = true;
    }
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

bool wait_for_input_unless_ending(int fd) {
    // Held between the look at the record and the wait, which lets them in
    // again: a signal that comes in between ends the wait instead of being
    // missed by it.
    EndingSignalsHeld held;
    sigset_t during_wait;
    pthread_sigmask(SIG_SETMASK, nullptr, &during_wait);
    for (int signal : ending_signals)
        sigdelset(&during_wait, signal);
    while (received == 0) {
        pollfd entry{fd, POLLIN, 0};
        const int n = ppoll(&entry, 1, nullptr, &during_wait);
        if (n > 0 || (n < 0 && errno != EINTR))
            return true;
    }
    return false;
}

BreakKeysIgnored::BreakKeysIgnored() {
    ignore(SIGINT, &interrupt_);
    ignore(SIGQUIT, &quit_);
    ignore(SIGPIPE, &pipe_);
}

BreakKeysIgnored::~BreakKeysIgnored() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
    sigaction(SIGPIPE, &pipe_, nullptr);
}

}  // namespace pc::host
