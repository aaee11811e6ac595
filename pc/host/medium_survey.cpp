/*
 * Reads a device's first sectors, looks for a FAT volume, mounts it and asks for its label,
 * stopping at the first step that settles the finding. The finding starts as Unreadable, so a step
 * that fails can simply return.
 */
#include "pc/host/medium_survey.h"

#include <algorithm>
#include <vector>

#include "pc/fat/device_status.h"
#include "pc/fat/volume.h"
#include "pc/fat/volume_label.h"
#include "pc/host/medium_contents.h"

namespace pc::host {

MediumSurvey survey_medium(const std::shared_ptr<SectorDevice>& device) {
    MediumSurvey survey;
    const uint64_t sectors = std::min<uint64_t>(contents_sectors, device->sector_count());
    std::vector<uint8_t> start(static_cast<size_t>(sectors) * sector_size);
    if (sectors > 0 && device->read(0, start) != SectorStatus::Ok)
        return survey;
    IoResult<std::optional<fat::VolumeLocation>> place = fat::locate_volume(*device);
    if (!place)
        return survey;
    if (!*place) {
        survey.finding = MediumSurvey::Finding::NoVolume;
        survey.contents = medium_contents(start);
        return survey;
    }
    survey.volume_sector = (*place)->start;
    IoResult<std::shared_ptr<fat::Volume>> volume = fat::Volume::mount(device);
    if (!volume) {
        // Other mount errors leave the finding Unreadable, although volume_sector is already set.
        if (volume.error() == fat::damaged_medium())
            survey.finding = MediumSurvey::Finding::OversizedVolume;
        return survey;
    }
    survey.finding = MediumSurvey::Finding::Volume;
    // A label that cannot be read is left out; the finding stays Volume.
    if (IoResult<std::optional<std::string>> label = fat::volume_label(**volume))
        survey.label = *label;
    return survey;
}

}  // namespace pc::host
