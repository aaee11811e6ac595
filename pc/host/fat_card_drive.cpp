#include "pc/host/fat_card_drive.h"

#include "pc/fat/fat_drive.h"
#include "pc/host/medium_survey.h"

namespace pc::host {

FatCardDrive fat_card_drive(std::shared_ptr<SectorDevice> device, CardPlace card, const DosClock& clock,
                            const NoticeSink& later) {
    const MediumSurvey survey = survey_medium(device);
    card.volume_sector = survey.volume_sector;
    FatCardDrive made;
    WatchedNotices watched;
    switch (survey.finding) {
    case MediumSurvey::Finding::NoVolume:
        made.notices.push_back(no_fat_notice(card, survey.contents));
        break;
    case MediumSurvey::Finding::OversizedVolume:
        made.notices.push_back(oversized_volume_notice(card));
        break;
    case MediumSurvey::Finding::Volume:
        if (survey.label)
            made.notices.push_back(volume_label_notice(card, *survey.label));
        watched.damaged = damaged_volume_notice(card);
        watched.no_free_space = no_free_space_notice(card.path);
        break;
    case MediumSurvey::Finding::Unreadable:
        break;
    }
    made.drive = watched_drive(fat::make_fat_drive(std::move(device), clock), std::move(watched), later);
    return made;
}

}  // namespace pc::host
