/*
 * Reads the local time once and hands its fields, without the milliseconds, to dos_date_time.
 */
#include "pc/windows/host_clock.h"

#include <windows.h>

namespace pc::windows {

DosDateTime host_local_time() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return dos_date_time(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond);
}

}  // namespace pc::windows
