#pragma once
// Sector devices on the host: an image file or a block device (a whole card
// or one partition), from a byte offset on.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "pc/host/host_file.h"
#include "pc/base/sector_device.h"

namespace pc::host {

inline constexpr uint64_t whole_image = std::numeric_limits<uint64_t>::max();

// The sectors of `file` from byte `offset` on, covering `bytes` or less
// where the file ends; read_only() when the file is. A last partial sector
// reads as zeros past the end, and nothing is written there. Runs of
// contiguous sector writes go out as one write (GatheringDevice): flush()
// or sync() before relying on what the file holds.
std::unique_ptr<SectorDevice> image_device(std::unique_ptr<HostFile> file, uint64_t offset = 0,
                                           uint64_t bytes = whole_image);

}  // namespace pc::host
