#include "pc/host/fat_card_drive.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "pc/fat/device_status.h"
#include "pc/fat/fat_drive.h"
#include "pc/fat/volume.h"
#include "pc/fat/volume_label.h"
#include "pc/host/unformatted_medium.h"

namespace pc::host {

namespace {

// A look at the card before the run uses it, for the notices: it only
// reads; the run's drive mounts the volume itself.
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
    UnformattedMedium unformatted;     // NoVolume: what the medium holds, and where its volume belongs
};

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
        survey.unformatted = unformatted_medium(*device, start);
        return survey;
    }
    survey.volume_sector = (*place)->start;
    IoResult<std::shared_ptr<fat::Volume>> volume = fat::Volume::mount(device);
    if (!volume) {
        if (volume.error() == fat::damaged_medium())
            survey.finding = MediumSurvey::Finding::OversizedVolume;
        return survey;
    }
    survey.finding = MediumSurvey::Finding::Volume;
    if (IoResult<std::optional<std::string>> label = volume_label(**volume))
        survey.label = *label;
    return survey;
}

}  // namespace

FatCardDrive fat_card_drive(std::shared_ptr<SectorDevice> device, CardPlace card, const CardNotices& texts,
                            const DosClock& clock, const NoticeSink& later) {
    const MediumSurvey survey = survey_medium(device);
    card.volume_sector = survey.volume_sector;
    FatCardDrive made;
    WatchedNotices watched;
    switch (survey.finding) {
    case MediumSurvey::Finding::NoVolume:
        made.notices.push_back(texts.no_fat(card, survey.unformatted));
        break;
    case MediumSurvey::Finding::OversizedVolume:
        made.notices.push_back(texts.oversized_volume(card));
        break;
    case MediumSurvey::Finding::Volume:
        if (survey.label)
            made.notices.push_back(texts.volume_label(card, *survey.label));
        watched.damaged = texts.damaged_volume(card);
        watched.no_free_space = texts.no_free_space(card.path);
        break;
    case MediumSurvey::Finding::Unreadable:
        break;
    }
    fat::LeftUnwritten left_unwritten;
    if (later)
        left_unwritten = [later, notice = texts.unwritten_metadata(card)] { later(notice); };
    made.drive = watched_drive(fat::make_fat_drive(std::move(device), clock, std::move(left_unwritten)),
                               std::move(watched), later);
    return made;
}

}  // namespace pc::host
