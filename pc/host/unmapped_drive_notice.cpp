/*
 * Builds the one-sentence notice for a drive letter without a card: the reason, then the variable
 * to set. The first reason that fits wins, in a fixed order: a lower-case variable, no locations
 * at all, an empty variable, and last the letters that are mapped.
 */
#include "pc/host/unmapped_drive_notice.h"

#include <optional>

#include "pc/host/dosdrive_variables.h"

namespace pc::host {

namespace {

// Drives 2 and 4 give "C:, E:"; an empty result tells the caller that no letter is mapped.
std::string letters_mapped(const DriveLocations& locations) {
    std::string letters;
    for (int drive = 0; drive < drive_count; ++drive) {
        if (!locations[drive])
            continue;
        letters += letters.empty() ? "" : ", ";
        letters += static_cast<char>('A' + drive);
        letters += ':';
    }
    return letters;
}

std::string what_stood_in_the_way(const std::vector<std::string>& environment, char letter) {
    const std::string variable = std::string("DOSDRIVE_") + letter;
    const std::string lower_case = std::string("DOSDRIVE_") + static_cast<char>(letter - 'A' + 'a');
    if (environment_value(environment, lower_case))
        return lower_case + " is set, but the letter must be upper case";
    const std::optional<DriveLocations> locations = dosdrive_locations(environment);
    if (!locations)
        return "no " + variable + ", and no drive " + static_cast<char>(letter - 'A' + 'a') +
               ": in the mtools configuration";
    // The value itself is not looked at, so this answer relies on being asked only about a letter
    // that has no mapping.
    if (environment_value(environment, variable))
        return variable + " is empty";
    const std::string mapped = letters_mapped(*locations);
    return mapped.empty() ? "no " + variable : "no " + variable + "; mapped: " + mapped;
}

}  // namespace

std::string unmapped_drive_notice(const std::vector<std::string>& environment, int drive,
                                  const std::string& program) {
    const char letter = static_cast<char>('A' + drive);
    const std::string variable = std::string("DOSDRIVE_") + letter;
    return std::string(1, letter) + ": is not mapped to a card (" + what_stood_in_the_way(environment, letter) +
           "): set " + variable + " to the card's image file, device or mount point, such as " + variable +
           "=/dev/sdb1 (see man " + program + ")";
}

}  // namespace pc::host
