/*
 * Builds the map for one drive letter in two steps. The portable map_drive() goes first and calls
 * back into WindowsMedia to open what the environment names; only if that leaves the letter empty
 * is the system's own drive tried.
 */
#include "pc/windows/drive_map.h"

#include "pc/windows/medium_drive.h"
#include "pc/windows/system_drive.h"

namespace pc::windows {

namespace {

class WindowsMedia final : public host::HostMedia {
public:
    explicit WindowsMedia(const DriveMapOptions& options) : options_(options) {}

    host::MediumDrive open(const host::MediumLocation& location, host::Mapping,
                           const host::NoticeSink& later) override {
        return open_medium_drive(location, options_.clock, later);
    }
    host::MtoolsConfiguration mtools_configuration(const std::vector<std::string>&) override { return {}; }
    // With no configuration to apply, the name comes back just as it was written.
    host::MtoolsFileName mtools_file_name(std::string_view written, const std::vector<std::string>&) override {
        return {std::string(written), {}};
    }

private:
    // Held by reference, so the options must outlive this object; build_drive_map() keeps both
    // within one call.
    const DriveMapOptions& options_;
};

// Puts the letter before each later notice: drive 4 gives "E: ". Without a listener the sink stays
// empty, so that callers can test for it.
host::NoticeSink later_notices(int drive, const host::DriveNoticeSink& later) {
    if (!later)
        return {};
    const std::string prefix = std::string(1, static_cast<char>('A' + drive)) + ": ";
    return [drive, later, prefix](const std::string& text) { later({drive, prefix + text}); };
}

}  // namespace

host::DriveMap build_drive_map(const std::vector<std::string>& environment, int drive,
                               const DriveMapOptions& options) {
    WindowsMedia media(options);
    host::DriveMap map = host::map_drive(environment, drive, media, options.later);
    // A letter that has been mapped wins over the system's drive of the same letter.
    if (map.drives[drive])
        return map;
    if (std::optional<host::MediumDrive> own = system_drive(drive, later_notices(drive, options.later))) {
        map.drives[drive] = std::move(own->drive);
        for (std::string& notice : own->notices)
            map.notices.push_back({drive, std::move(notice)});
    }
    return map;
}

}  // namespace pc::windows
