/*
 * Checks that a BreakKeysIgnored object keeps four signals ignored while it lives, and that its
 * end puts back what was set before, be it a handler or the default.
 */
#include "pc/posix/signals.h"

#include <gtest/gtest.h>

namespace pc::host {
namespace {

void users_handler(int) {}

sighandler_t disposition(int signal) {
    struct sigaction action {};
    // A null new action only queries, so the disposition stays as it is.
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

TEST(BreakKeys, IgnoredForTheRunAndTheUsersDispositionsPutBack) {
    const int signals[] = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ};
    const sighandler_t users[] = {users_handler, SIG_DFL, users_handler, SIG_DFL};
    sighandler_t before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = signal(signals[i], users[i]);
    {
        posix::BreakKeysIgnored break_keys;
        for (int sig : signals)
            EXPECT_EQ(disposition(sig), SIG_IGN) << "signal " << sig;
        raise(SIGINT);
        // Under SIG_DFL, this or SIGXFSZ would end the test process.
        raise(SIGQUIT);
        raise(SIGXFSZ);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(disposition(signals[i]), users[i]) << "signal " << signals[i];
        signal(signals[i], before[i]);
    }
}

}  // namespace
}  // namespace pc::host
