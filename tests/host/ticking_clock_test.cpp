// The clock that a redirected output's waiting bytes are timed by follows
// steady_clock.

#include <gtest/gtest.h>

#include "pc/host/ticking_clock.h"
#include "tests/support/wait.h"

namespace pc::host {
namespace {

TEST(TickingClock, FollowsTheSteadyClock) {
    TickingClock clock;
    const auto started = std::chrono::steady_clock::now().time_since_epoch().count();
    EXPECT_TRUE(support::wait_until([&] { return clock.reading().load() >= started; }))
        << "the reading never moved";
    EXPECT_LE(clock.reading().load(), std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace
}  // namespace pc::host
