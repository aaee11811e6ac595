#pragma once
// A monotonic clock kept in one word by a thread of its own, which reads
// steady_clock every tick_period. Whatever looks at the time on every
// write (the text a redirected output holds back) then pays one load for
// it instead of a call into the kernel's clock, which costs as much again
// as the rest of that write. The reading is behind by at most one tick.
//
// A face whose ending actions run in a signal handler starts the clock with
// every signal blocked, which its thread inherits: the handler must run on
// the run's own thread, between its writes, never beside them.
//
// The thread is told to stop by a flag under the clock's mutex, not by a
// stop token: the mingw-w64 runtime's wait for a stop callback that is
// still running on another thread can miss its wake-up, so a Windows
// program hung for good at its end, in the clock's destructor.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pc::host {

// steady_clock's count, where any thread can read it with one load.
using ClockReading = std::atomic<std::chrono::steady_clock::rep>;

class TickingClock {
public:
    static constexpr std::chrono::milliseconds tick_period{2};

    TickingClock();
    // The thread is stopped and joined.
    ~TickingClock();
    TickingClock(const TickingClock&) = delete;
    TickingClock& operator=(const TickingClock&) = delete;

    const ClockReading& reading() const { return reading_; }

private:
    void tick_until_stopped();

    ClockReading reading_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool stopping_ = false;  // under mutex_
    std::thread thread_;
};

}  // namespace pc::host
