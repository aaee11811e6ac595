// The clock that a redirected output's waiting bytes are timed by: it must
// follow steady_clock, and its thread must never be the one an ending
// signal lands on, or the handler would write the waiting text out while
// the run's own flow still fills the buffer.

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "pc/host/ticking_clock.h"
#include "tests/support/wait.h"

namespace pc::host {
namespace {

std::vector<std::string> thread_ids() {
    std::vector<std::string> ids;
    DIR* tasks = ::opendir("/proc/self/task");
    while (dirent* entry = tasks ? ::readdir(tasks) : nullptr) {
        if (entry->d_name[0] != '.')
            ids.emplace_back(entry->d_name);
    }
    if (tasks)
        ::closedir(tasks);
    return ids;
}

uint64_t blocked_signals(const std::string& thread) {
    std::ifstream status("/proc/self/task/" + thread + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigBlk:", 0) == 0)
            return std::stoull(line.substr(7), nullptr, 16);
    }
    return 0;
}

constexpr uint64_t bit_of(int signal) { return uint64_t{1} << (signal - 1); }

TEST(TickingClock, FollowsTheSteadyClock) {
    TickingClock clock;
    const auto started = std::chrono::steady_clock::now().time_since_epoch().count();
    EXPECT_TRUE(support::wait_until([&] { return clock.reading().load() >= started; }))
        << "the reading never moved";
    EXPECT_LE(clock.reading().load(), std::chrono::steady_clock::now().time_since_epoch().count());
}

TEST(TickingClock, ItsThreadTakesNoSignals) {
    const std::string caller = std::to_string(::gettid());
    const uint64_t callers_mask = blocked_signals(caller);
    const std::vector<std::string> before = thread_ids();
    TickingClock clock;
    int ticking_threads = 0;
    for (const std::string& thread : thread_ids()) {
        if (std::find(before.begin(), before.end(), thread) != before.end())
            continue;
        ++ticking_threads;
        for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE})
            EXPECT_NE(blocked_signals(thread) & bit_of(signal), 0u) << "takes signal " << signal;
    }
    EXPECT_EQ(ticking_threads, 1);
    EXPECT_EQ(blocked_signals(caller), callers_mask) << "the caller's own mask changed";
}

}  // namespace
}  // namespace pc::host
