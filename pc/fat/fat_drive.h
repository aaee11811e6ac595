#pragma once
// A drive on a FAT volume: the FAT engine behind the kernel's Drive
// interface. The volume is mounted at the first request; a medium without a
// FAT volume answers every request with the device error "unknown media".
// The drive's flush (a disk reset, the end of a run) writes what a failed
// write of the FAT or a directory left unwritten once more.

#include <functional>
#include <memory>

#include "pc/dos/dos_clock.h"
#include "pc/dos/drive.h"
#include "pc/base/sector_device.h"

namespace pc::fat {

// What a drive's flush leaves for a checker to repair: FAT or directory
// sectors that a failed write left unwritten, and that the flush could not
// write either. Heard once.
using LeftUnwritten = std::function<void()>;

std::unique_ptr<Drive> make_fat_drive(std::shared_ptr<SectorDevice> device, DosClock clock,
                                      LeftUnwritten left_unwritten = {});

}  // namespace pc::fat
