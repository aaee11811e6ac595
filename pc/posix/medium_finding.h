#pragma once
// What the Linux face found at a medium location that gives no usable
// drive, with the few facts each kind needs. The face only says what it
// found; unusable_medium turns a finding into the drive that DOS meets
// (not ready, write-protected, unknown media, in use; present or not) and
// its notice, in one place.

#include <cstdint>
#include <optional>
#include <string>

#include "pc/host/host_media.h"
#include "pc/host/medium_location.h"
#include "pc/host/permission_notice.h"
#include "pc/posix/mount_table.h"

namespace pc::posix {

struct MediumFinding {
    enum class Kind : uint8_t {
        PathTooLong,            // longer than Linux takes
        CannotOpen,             // `error`: missing, or no card behind it
        NoPermission,           // `permission`: this user may not open it
        NothingMounted,         // a directory that is no mount's root
        SystemRoot,             // the root of the file system that holds "/", or a bind mount of part of it
        SystemFileSystem,       // `mount`: a directory of one of the system's own file systems
        LockedByAnotherRun,     // another process holds the card's lock
        HeldBySystem,           // the kernel's exclusive open failed: mounted, or otherwise the system's
        MountedElsewhere,       // `detail`: what holds it, after the path (card_mounts.h)
        DirectoryForMtools,     // an mtools description names a directory
        NoFatVolumeThere,       // an mtools description's offset or partition holds no FAT volume
        NoSuchPartition,        // `detail`: the table's answer, after the path (pc/host/volume_extent.h)
        OverlappingPartitions,  // `detail`: likewise; a damaged card
        NotAMedium,             // a pipe, a character device
    };
    Kind kind{};
    host::MediumLocation location{};  // its path always; its offset and partition where it says where
    host::Mapping mapping = host::Mapping::Dosdrive;
    int error = 0;
    host::CardPermission permission{};
    std::optional<Mount> mount{};
    std::string detail{};
};

// The drive and notice for what was found: a drive that answers every
// request alike, present unless the path holds no card at all (or, for an
// mtools description, nothing that mtools would read as a drive).
host::MediumDrive unusable_medium(const MediumFinding& found);

}  // namespace pc::posix
