#pragma once
// The local time of Windows, which DOS stamps on directory entries.

#include "pc/dos_clock.h"

namespace pc::windows {

DosDateTime host_local_time();

}  // namespace pc::windows
