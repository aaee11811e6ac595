#pragma once
// A drive whose n-th write of data comes back short, as a medium with room
// for only part of it would answer, whatever room the volume has.

#include <cstdint>
#include <memory>

#include "pc/dos/drive.h"

namespace reliability {

struct ShortWritePlan {
    int at_write = 0;   // the n-th write of one or more bytes, from 1; 0 = none
    uint32_t kept = 0;  // the bytes that write takes
    int writes = 0;     // writes of data seen so far
};

std::unique_ptr<pc::Drive> with_short_writes(std::unique_ptr<pc::Drive> inner, std::shared_ptr<ShortWritePlan> plan);

}  // namespace reliability
