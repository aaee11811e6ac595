/*
 * Keeps a steady_clock count fresh for its readers: a first reading is stored before the thread
 * starts, the loop replaces it after each tick_period, and the destructor sets the flag, wakes the
 * loop and joins.
 */
#include "pc/host/ticking_clock.h"

namespace pc::host {

namespace {

std::chrono::steady_clock::rep steady_now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

}  // namespace

TickingClock::TickingClock() : reading_(steady_now()), thread_([this] { tick_until_stopped(); }) {}

TickingClock::~TickingClock() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    woken_.notify_one();
    thread_.join();
}

void TickingClock::tick_until_stopped() {
    std::unique_lock lock(mutex_);
    while (!woken_.wait_for(lock, tick_period, [this] { return stopping_; }))
        reading_.store(steady_now(), std::memory_order_relaxed);
}

}  // namespace pc::host
