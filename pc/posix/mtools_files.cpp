/*
 * Gathers the drives of the mtools configuration files into one configuration. The lists of paths
 * give the order, read_all walks a list until a file is refused, and a single Reading carries the
 * file count and whether anything was found from one list to the next. A refusal empties the
 * drives and ends the whole run, while the notices are kept.
 */
#include "pc/posix/mtools_files.h"

#include <algorithm>
#include <optional>

#include "pc/host/dosdrive_variables.h"
#include "pc/posix/config_file.h"
#include "pc/posix/home_directory.h"

namespace pc::posix {

namespace {

// The first path stands twice on purpose: its second reading puts its settings back over those of
// default/mtools.conf.
std::vector<std::string> system_paths(const std::string& directory) {
    return {directory + "/mtools.conf", directory + "/default/mtools.conf", directory + "/mtools.conf"};
}

std::vector<std::string> old_system_paths(const std::string& directory) {
    return {directory + "/mtools", directory + "/default/mtools"};
}

// MTOOLSRC comes last so that it overrides ~/.mtoolsrc; an empty value counts as unset.
std::vector<std::string> user_paths(const std::vector<std::string>& environment) {
    std::vector<std::string> paths;
    if (const std::optional<std::string> home = home_directory(environment))
        paths.push_back(*home + "/.mtoolsrc");
    const std::optional<std::string_view> own = host::environment_value(environment, "MTOOLSRC");
    if (own && !own->empty())
        paths.emplace_back(*own);
    return paths;
}

std::string refusal_notice(const std::string& path, const host::MtoolsSyntaxError& error) {
    return path + " line " + std::to_string(error.line) + ": " + error.why +
           "; mtools refuses the file there (\"Syntax error at line " + std::to_string(error.line) +
           "\"), so no drive is taken from the mtools files: correct the line";
}

class Reading {
public:
    explicit Reading(host::MtoolsConfiguration& configuration) : configuration_(configuration) {}

    // False once a line is refused: mtools reads no further.
    bool read(const std::string& path) {
        ConfigFile file = read_config_file(path, "an mtools configuration file");
        // mtools.conf is read twice, so the same notice could come up twice; it is kept once.
        if (!file.notice.empty() &&
            std::find(configuration_.notices.begin(), configuration_.notices.end(), file.notice) ==
                configuration_.notices.end())
            configuration_.notices.push_back(file.notice);
        // A file that gave only a notice counts as found too, so the old names are not tried in
        // its place.
        found_ = found_ || file.text || !file.notice.empty();
        if (!file.text)
            return true;
        const host::MtoolsFile parsed = host::parse_mtools_config(*file.text);
        if (parsed.error) {
            // Drives merged from earlier files go as well, since one refused line means that no
            // file maps a drive.
            configuration_.drives = {};
            configuration_.notices.push_back(refusal_notice(path, *parsed.error));
            return false;
        }
        // Each merge gets a new number, so the second reading of mtools.conf counts as a file of
        // its own. Files without text use up no number.
        host::merge_mtools_config(configuration_.drives, parsed, path, ++file_number_);
        return true;
    }

    // Whether any file read so far was there.
    bool found() const { return found_; }

private:
    host::MtoolsConfiguration& configuration_;
    int file_number_ = 0;
    bool found_ = false;
};

// all_of stops at the first false, so no file after a refused one is opened.
bool read_all(Reading& reading, const std::vector<std::string>& paths) {
    return std::all_of(paths.begin(), paths.end(), [&](const std::string& path) { return reading.read(path); });
}

}  // namespace

host::MtoolsConfiguration read_mtools_configuration(const std::vector<std::string>& environment,
                                                    const std::string& system_directory) {
    host::MtoolsConfiguration configuration;
    Reading reading(configuration);
    if (!read_all(reading, system_paths(system_directory)))
        return configuration;
    // The old names are read only when the first list found nothing, and a refusal there ends the
    // run too.
    if (!reading.found() && !read_all(reading, old_system_paths(system_directory)))
        return configuration;
    // The result is not needed: a refusal has already emptied the drives, and nothing is read
    // after this.
    read_all(reading, user_paths(environment));
    return configuration;
}

}  // namespace pc::posix
