#pragma once
// The clocks of Windows: its local time, which DOS stamps on directory
// entries, and the tick count, a monotonic clock of 10 to 16 ms steps that
// costs a load to read, for what looks at the time on every write (the
// waiting bytes of a redirected output). Its readings are on steady_clock's
// scale.

#include <chrono>

#include "pc/dos/dos_clock.h"

namespace pc::windows {

DosDateTime host_local_time();

std::chrono::steady_clock::time_point coarse_now();

}  // namespace pc::windows
