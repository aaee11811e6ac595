/*
 * Walks the mtools descriptions of one letter in order and returns a drive for the first that
 * settles the matter. A description can be passed over, end the search with an unavailable drive,
 * or be handed to the media object to open. Notices go into two lists: those that are reported
 * whatever follows, and those of failed openings, which count only if no later description settles
 * the letter.
 */
#include "pc/host/mtools_drive.h"

#include <optional>

#include "pc/host/unavailable_drive.h"

namespace pc::host {

namespace {

std::string place_of(const MtoolsEntry& entry) {
    return entry.source + " line " + std::to_string(entry.description.line);
}

// A description that mtools would use and this program cannot: no card,
// rather than another description's card.
MtoolsDriveOpening cannot_use(std::vector<std::string> notices) {
    return {std::make_unique<UnavailableDrive>(IoError::device_error(DeviceError::NotReady)), std::move(notices)};
}

}  // namespace

MtoolsDriveOpening open_mtools_drive(const std::vector<MtoolsEntry>& descriptions,
                                     const std::vector<std::string>& environment, HostMedia& media,
                                     const NoticeSink& later) {
    std::vector<std::string> notices;
    std::vector<std::string> failures;
    std::optional<MediumDrive> last;
    for (const MtoolsEntry& entry : descriptions) {
        const MtoolsDescription& description = entry.description;
        // Tested before the other reasons, so such an entry gives way to the next one instead of
        // blocking the letter; partition 5 is skipped, 4 goes on.
        if (description.medium.partition > 4) {
            notices.push_back(place_of(entry) + ": partition=" + std::to_string(description.medium.partition) +
                              " is no primary partition (1 to 4); mtools passes the description over, and so "
                              "does this program");
            continue;
        }
        if (!description.unusable.empty()) {
            notices.push_back(place_of(entry) + ": " + description.unusable);
            return cannot_use(std::move(notices));
        }
        const MtoolsFileName name = media.mtools_file_name(description.medium.path, environment);
        if (!name.unusable.empty()) {
            notices.push_back(place_of(entry) + ": file=\"" + description.medium.path + "\": " + name.unusable);
            return cannot_use(std::move(notices));
        }
        MediumLocation location = description.medium;
        location.path = name.path;
        MediumDrive opened = media.open(location, Mapping::Mtools, later);
        // The failures gathered so far are dropped here: a user whose second description works
        // hears nothing of the first one's missing path.
        if (opened.present) {
            notices.insert(notices.end(), opened.notices.begin(), opened.notices.end());
            return {std::move(opened.drive), std::move(notices)};
        }
        failures.insert(failures.end(), opened.notices.begin(), opened.notices.end());
        last = std::move(opened);
    }
    notices.insert(notices.end(), failures.begin(), failures.end());
    // The drive of the last failed opening stands for the letter; null is left only when the list
    // was empty or each entry was passed over for its partition.
    return {last ? std::move(last->drive) : nullptr, std::move(notices)};
}

}  // namespace pc::host
