/*
 * Swaps three process-wide signal dispositions for the object's lifetime; nested objects must go
 * in reverse order, or a saved SIG_IGN would be what is put back last.
 */
#include "pc/posix/break_keys.h"

namespace pc::host {

namespace {

void ignore(int signal, struct sigaction* saved) {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, saved);
}

}  // namespace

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
