#pragma once
// How the sector device's answers become the drive's device errors.

#include "pc/base/io_error.h"
#include "pc/base/sector_device.h"

namespace pc::fat {

IoError read_failure(SectorStatus status);
IoError write_failure(SectorStatus status);

// A structure on the medium that cannot be right: a chain that loops or
// leaves the volume, a size its chain cannot hold.
inline IoError corrupt_volume() { return IoError::device_error(DeviceError::GeneralFailure); }

// A medium the engine must not write to at all: no FAT volume on it, a
// volume larger than its partition or its device, clusters that two
// entries share. DOS calls it unknown media.
inline IoError damaged_medium() { return IoError::device_error(DeviceError::UnknownMedia); }

}  // namespace pc::fat
