#include "pc/host/medium_survey.h"

#include <algorithm>
#include <vector>

#include "pc/fat/device_status.h"
#include "pc/fat/geometry.h"
#include "pc/fat/partition_table.h"
#include "pc/fat/volume.h"
#include "pc/fat/volume_label.h"
#include "pc/host/medium_contents.h"

namespace pc::host {

namespace {

// Where Volume::mount finds a boot sector: the first sector, else the
// first FAT partition of the MBR there.
std::optional<uint64_t> boot_sector_place(SectorDevice& device, std::span<const uint8_t> first) {
    if (fat::parse_boot_sector(first))
        return 0;
    const std::optional<fat::PartitionExtent> partition = fat::first_fat_partition(first);
    if (!partition || partition->first >= device.sector_count())
        return std::nullopt;
    std::vector<uint8_t> sector(sector_size);
    if (device.read(partition->first, sector) != SectorStatus::Ok || !fat::parse_boot_sector(sector))
        return std::nullopt;
    return partition->first;
}

}  // namespace

MediumSurvey survey_medium(const std::shared_ptr<SectorDevice>& device) {
    MediumSurvey survey;
    const uint64_t sectors = std::min<uint64_t>(contents_sectors, device->sector_count());
    std::vector<uint8_t> start(static_cast<size_t>(sectors) * sector_size);
    if (sectors > 0 && device->read(0, start) != SectorStatus::Ok)
        return survey;
    const std::optional<uint64_t> place =
        sectors > 0 ? boot_sector_place(*device, std::span(start).first(sector_size)) : std::nullopt;
    if (!place) {
        survey.finding = MediumSurvey::Finding::NoVolume;
        survey.contents = medium_contents(start);
        return survey;
    }
    survey.volume_sector = *place;
    IoResult<std::shared_ptr<fat::Volume>> volume = fat::Volume::mount(device);
    if (!volume) {
        if (volume.error() == fat::damaged_medium())
            survey.finding = MediumSurvey::Finding::OversizedVolume;
        return survey;
    }
    survey.finding = MediumSurvey::Finding::Volume;
    if (IoResult<std::optional<std::string>> label = fat::volume_label(**volume))
        survey.label = *label;
    return survey;
}

}  // namespace pc::host
