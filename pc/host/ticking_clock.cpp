#include "pc/host/ticking_clock.h"

namespace pc::host {

namespace {

std::chrono::steady_clock::rep steady_now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

}  // namespace

TickingClock::TickingClock()
    : reading_(steady_now()), thread_([this](std::stop_token stop) { tick_until_stopped(stop); }) {}

void TickingClock::tick_until_stopped(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        woken_.wait_for(lock, stop, tick_period, [] { return false; });
        reading_.store(steady_now(), std::memory_order_relaxed);
    }
}

}  // namespace pc::host
