#pragma once
// What the drive map asks of the host about its media: the drive that
// stands for a medium location, and the host's mtools configuration with
// the file names written there. Each face answers from its own files
// (pc/posix/drive_map.h).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/drive.h"
#include "pc/host/medium_location.h"
#include "pc/host/mtools_config.h"
#include "pc/host/watched_drive.h"

namespace pc::host {

struct MediumDrive {
    std::unique_ptr<Drive> drive;  // never empty
    // false: no card here (the path is missing or cannot be opened), or for
    // an mtools description nothing that mtools would read as a drive (no
    // FAT volume where it says, no such partition, a directory): mtools
    // then tries the drive's next description.
    bool present = true;
    std::vector<std::string> notices;  // what the user should know, such as "... is read-only"
};

class HostMedia {
public:
    virtual ~HostMedia() = default;
    // The drive for `location`, read as `mapping` says; `later` hears the
    // notices of what the run meets on the card (watched_drive.h).
    virtual MediumDrive open(const MediumLocation& location, Mapping mapping, const NoticeSink& later) = 0;
    // The drives that the host's mtools configuration files describe.
    virtual MtoolsConfiguration mtools_configuration(const std::vector<std::string>& environment) = 0;
    // The file name of an mtools description as mtools would make it here.
    virtual MtoolsFileName mtools_file_name(std::string_view written, const std::vector<std::string>& environment) = 0;
};

}  // namespace pc::host
