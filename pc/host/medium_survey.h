#pragma once
// A look at a card before the run uses it, for the notices that tell the
// user what is wrong with it: no FAT volume at all (and what is there
// instead), a FAT volume too large for its room, or a usable volume and
// its label. It only reads; the run's drive mounts the volume itself.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pc/sector_device.h"

namespace pc::host {

struct MediumSurvey {
    enum class Finding {
        Volume,           // a FAT volume that mounts
        NoVolume,         // no FAT boot sector where the engine looks
        OversizedVolume,  // a boot sector that claims more than its partition or device holds
        Unreadable,       // the look failed; the run meets the failure itself
    };
    Finding finding = Finding::Unreadable;
    uint64_t volume_sector = 0;        // Volume, OversizedVolume: the boot sector's, on the device
    std::optional<std::string> label;  // Volume: its volume label, if it has one
    std::string contents;              // NoVolume: what the medium holds (medium_contents)
};

MediumSurvey survey_medium(const std::shared_ptr<SectorDevice>& device);

}  // namespace pc::host
