#include "pc/host/ticking_clock.h"

#include <signal.h>

namespace pc::host {

namespace {

std::chrono::steady_clock::rep steady_now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

}  // namespace

TickingClock::TickingClock() : reading_(steady_now()) {
    // The thread inherits the mask it starts with.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    thread_ = std::jthread([this](std::stop_token stop) { tick_until_stopped(stop); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void TickingClock::tick_until_stopped(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        woken_.wait_for(lock, stop, tick_period, [] { return false; });
        reading_.store(steady_now(), std::memory_order_relaxed);
    }
}

}  // namespace pc::host
