/*
 * Reads two Windows clocks: the local date and time as a DOS stamp, and the milliseconds since the
 * system started as a steady_clock time point.
 */
#include "pc/windows/host_clock.h"

#include <windows.h>

namespace pc::windows {

DosDateTime host_local_time() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return dos_date_time(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond);
}

std::chrono::steady_clock::time_point coarse_now() {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::milliseconds(GetTickCount64())));
}

}  // namespace pc::windows
