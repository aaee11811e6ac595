/*
 * Builds a date and time whose year and second fit a directory entry.
 */
#include "pc/dos/dos_clock.h"

#include <algorithm>

namespace pc::inline dos {

DosDateTime dos_date_time(int year, int month, int day, int hour, int minute, int second) {
    DosDateTime t;
    // Keeps year - 1980 within the seven bits of packed_date: 2107 gives 127.
    t.year = static_cast<uint16_t>(std::clamp(year, 1980, 2107));
    t.month = static_cast<uint8_t>(month);
    t.day = static_cast<uint8_t>(day);
    t.hour = static_cast<uint8_t>(hour);
    t.minute = static_cast<uint8_t>(minute);
    t.second = static_cast<uint8_t>(std::min(second, 59));
    return t;
}

}  // namespace pc::dos
