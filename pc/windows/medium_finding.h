#pragma once
// What the Windows face found at a medium location that gives no usable
// drive, with the few facts each kind needs. The face only says what it
// found; unusable_medium turns a finding into the drive that DOS meets
// (not ready, write-protected, unknown media, in use; present or not) and
// its notice, in one place.

#include <windows.h>

#include <cstdint>
#include <string>

#include "pc/host/host_media.h"

namespace pc::windows {

struct MediumFinding {
    enum class Kind : uint8_t {
        NoPermission,           // this user may not open it
        InUse,                  // another program holds it (a sharing or lock violation)
        NoCard,                 // a reader with no card in it
        CannotOpen,             // `error`: missing, or otherwise not to be opened
        NoSuchPartition,        // `detail`: the table's answer, after the path (pc/host/volume_extent.h)
        OverlappingPartitions,  // `detail`: likewise; a damaged card
    };
    Kind kind{};
    std::string path{};
    DWORD error = 0;
    std::string detail{};
};

// The drive and notice for what was found: a drive that answers every
// request alike, present where a card is there but cannot be used.
host::MediumDrive unusable_medium(const MediumFinding& found);

}  // namespace pc::windows
