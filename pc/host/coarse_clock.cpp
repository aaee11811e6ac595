/*
 * Reads the kernel's coarse monotonic clock and turns its seconds and nanoseconds into a
 * steady_clock time point, so that the two can be compared.
 */
#include "pc/host/coarse_clock.h"

#include <time.h>

namespace pc::host {

std::chrono::steady_clock::time_point coarse_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const auto since_boot = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(since_boot));
}

}  // namespace pc::host
