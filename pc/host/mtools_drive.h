#pragma once
// The drive of one letter from its mtools descriptions, tried in order as
// mtools tries them: a description whose path is missing, holds no FAT
// volume where it says or is no medium at all gives way to the next one.
// A card that is there but refused (in use, mounted) is the drive: mtools
// would have used it, so no other card takes its place.

#include <memory>
#include <string>
#include <vector>

#include "pc/dos/drive.h"
#include "pc/host/host_media.h"
#include "pc/host/mtools_config.h"

namespace pc::host {

struct MtoolsDriveOpening {
    // Empty when no description is left that mtools takes ("Drive 'E:'
    // not supported"): the letter has no drive.
    std::unique_ptr<Drive> drive;
    std::vector<std::string> notices;  // why descriptions could not be used
};

// `media` opens the cards and makes the file names, with `environment`
// for their "~/" and $VAR. `later` hears the notices of what the run meets
// on the card.
MtoolsDriveOpening open_mtools_drive(const std::vector<MtoolsEntry>& descriptions,
                                     const std::vector<std::string>& environment, HostMedia& media,
                                     const NoticeSink& later = {});

}  // namespace pc::host
