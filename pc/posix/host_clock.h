#pragma once
// The host's clocks: its local time, which DOS stamps on directory entries,
// and a monotonic clock as the kernel saw it at its last tick: a few
// milliseconds coarse, and several times cheaper to read than steady_clock,
// which matters to whatever looks at the time on every write (the frame
// rate of the screen view, the waiting bytes of a redirected output). Its
// readings are on steady_clock's scale.

#include <chrono>

#include "pc/dos/dos_clock.h"

namespace pc::posix {

DosDateTime host_local_time();

std::chrono::steady_clock::time_point coarse_now();

}  // namespace pc::posix
