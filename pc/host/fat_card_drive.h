#pragma once
// The FAT drive of a card image or block device, with the notices about
// what the card holds: no FAT file system, one too large for its room, a
// volume label, and (met in the middle of the run) damage or no free space.

#include <memory>
#include <string>
#include <vector>

#include "pc/dos/dos_clock.h"
#include "pc/dos/drive.h"
#include "pc/host/card_notices.h"
#include "pc/host/watched_drive.h"
#include "pc/base/sector_device.h"

namespace pc::host {

struct FatCardDrive {
    std::unique_ptr<Drive> drive;
    std::vector<std::string> notices;  // what the user should know now, without the "E: "
};

// `card.volume_sector` is found here; `texts` words the notices in the
// host's tools. `later` hears what the run meets.
FatCardDrive fat_card_drive(std::shared_ptr<SectorDevice> device, CardPlace card, const CardNotices& texts,
                            const DosClock& clock, const NoticeSink& later);

}  // namespace pc::host
