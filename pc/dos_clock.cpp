/*
 * Reads the host's local time and fits it into the ranges a DOS date can hold.
 */
#include "pc/dos_clock.h"

#include <algorithm>
#include <ctime>

namespace pc {

DosDateTime host_local_time() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DosDateTime t;
    t.year = static_cast<uint16_t>(std::clamp(local.tm_year + 1900, 1980, 2107));
    t.month = static_cast<uint8_t>(local.tm_mon + 1);
    t.day = static_cast<uint8_t>(local.tm_mday);
    t.hour = static_cast<uint8_t>(local.tm_hour);
    t.minute = static_cast<uint8_t>(local.tm_min);
    // tm_sec can be 60 in a leap second, which becomes 59 here.
    t.second = static_cast<uint8_t>(std::min(local.tm_sec, 59));
    return t;
}

}  // namespace pc
