#pragma once
// The frame rate of a view that mirrors the text screen onto a terminal or
// a console: at most one frame per interval. A fill changes a dozen cells
// and cursors per block, and reading the clock costs more than the change:
// the clock is read at the first change and then at every 16th.

#include <chrono>
#include <functional>

namespace pc::host {

class FramePacer {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // At most 30 frames a second.
    static constexpr std::chrono::microseconds frame_interval{1'000'000 / 30};
    static constexpr unsigned changes_per_clock_reading = 16;

    explicit FramePacer(Clock clock) : clock_(std::move(clock)) {}

    // Called at each change: whether a frame is to be drawn now. A view
    // that must draw at once (its queue is full) says so with `urgent`.
    bool frame_due(bool urgent = false) {
        if (++changes_since_clock_reading_ < changes_per_clock_reading && !urgent)
            return false;
        changes_since_clock_reading_ = 0;
        const auto now = clock_();
        if (now < next_frame_ && !urgent)
            return false;
        next_frame_ = now + frame_interval;
        return true;
    }

private:
    Clock clock_;
    std::chrono::steady_clock::time_point next_frame_{};
    unsigned changes_since_clock_reading_ = changes_per_clock_reading - 1;
};

}  // namespace pc::host
