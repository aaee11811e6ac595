#pragma once
// The date and time that DOS stamps on directory entries.

#include <cstdint>
#include <functional>

namespace pc::inline dos {

struct DosDateTime {
    uint16_t year = 1980;  // 1980..2107
    uint8_t month = 1;
    uint8_t day = 1;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;

    // The packed forms of a FAT directory entry.
    uint16_t packed_date() const {
        return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
    }
    uint16_t packed_time() const {
        return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
    }
    bool operator==(const DosDateTime&) const = default;
};

using DosClock = std::function<DosDateTime()>;

// A local date and time (month and day from 1) clamped to what a FAT entry
// can hold: years 1980 to 2107, and no leap second.
DosDateTime dos_date_time(int year, int month, int day, int hour, int minute, int second);

}  // namespace pc::dos
