#pragma once
// A device that the caller keeps, lent to a drive or a volume: they hold
// their device as a shared owner, and this one they use without owning it.
// The caller keeps it alive while they are in use.

#include <memory>

#include "pc/base/sector_device.h"

namespace pc::tools {

inline std::shared_ptr<SectorDevice> borrowed_device(SectorDevice& device) {
    return std::shared_ptr<SectorDevice>(std::shared_ptr<SectorDevice>{}, &device);
}

}  // namespace pc::tools
