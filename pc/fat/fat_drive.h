#pragma once
// A drive on a FAT volume: the FAT engine behind the kernel's Drive
// interface. The volume is mounted at the first request; a medium without a
// FAT volume answers every request with the device error "unknown media".

#include <memory>

#include "pc/dos_clock.h"
#include "pc/drive.h"
#include "pc/sector_device.h"

namespace pc::fat {

std::unique_ptr<Drive> make_fat_drive(std::shared_ptr<SectorDevice> device, DosClock clock);

}  // namespace pc::fat
