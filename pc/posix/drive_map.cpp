/*
 * Gives the host's drive mapping its POSIX side: build_drive_map() hands map_drive() an adapter
 * whose overrides forward to this directory's functions for opening media and for reading mtools
 * files and names, adding the clock and the system directory from the options.
 */
#include "pc/posix/drive_map.h"

#include "pc/posix/medium_drive.h"
#include "pc/posix/mtools_files.h"
#include "pc/posix/mtools_file_name.h"

namespace pc::posix {

namespace {

class PosixMedia final : public host::HostMedia {
public:
    explicit PosixMedia(const DriveMapOptions& options) : options_(options) {}

    host::MediumDrive open(const host::MediumLocation& location, host::Mapping mapping,
                           const host::NoticeSink& later) override {
        return open_medium_drive(location, mapping, options_.clock, later);
    }
    host::MtoolsConfiguration mtools_configuration(const std::vector<std::string>& environment) override {
        return read_mtools_configuration(environment, options_.system_directory);
    }
    host::MtoolsFileName mtools_file_name(std::string_view written,
                                          const std::vector<std::string>& environment) override {
        return expand_mtools_file_name(written, environment);
    }

private:
    // A reference, not a copy: the options must outlive this object, as they do here because it
    // lives only within build_drive_map().
    const DriveMapOptions& options_;
};

}  // namespace

host::DriveMap build_drive_map(const std::vector<std::string>& environment, int drive, const DriveMapOptions& options) {
    PosixMedia media(options);
    return map_drive(environment, drive, media, options.later);
}

}  // namespace pc::posix
