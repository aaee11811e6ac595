#pragma once
// The drive sections of the configuration files of mtools, which Linux users
// of DOS media keep: "drive e: file="/dev/sdb1" offset=N partition=N".
// Everything else (global variables, geometry, flags, the old line syntax)
// is read past. Keywords and drive letters are case-insensitive, quoted
// values are taken as they are, '#' starts a comment up to the line end,
// and newlines count as spaces, so a section may span lines.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host/medium_location.h"

namespace pc::host {

// "drive" replaces what earlier files said of the letter; "drive+" adds a
// description after them, "+drive" before them.
enum class MtoolsPlacement : uint8_t { Replace, Append, Prepend };

struct MtoolsDrive {
    int drive = 0;  // 0 = A:
    MediumLocation location;
    MtoolsPlacement placement = MtoolsPlacement::Replace;
    bool operator==(const MtoolsDrive&) const = default;
};

// The drive sections of one file in their order. A section without a file,
// with a letter outside A to Z, or with an offset or partition that is no
// number is left out.
std::vector<MtoolsDrive> parse_mtools_config(std::string_view text);

// For each letter, its descriptions in the order mtools tries them.
using MtoolsDrives = std::array<std::vector<MediumLocation>, 26>;

// Adds one file's sections to what the files before it described. Within a
// file, descriptions of a letter add up; a later file's "drive" replaces.
void merge_mtools_config(MtoolsDrives& drives, const std::vector<MtoolsDrive>& file);

// The files in mtools' order, later ones overriding earlier ones:
// `system_file`, then ~/.mtoolsrc (HOME from `environment`), then $MTOOLSRC.
std::vector<std::string> mtools_config_paths(const std::vector<std::string>& environment,
                                             const std::string& system_file);

}  // namespace pc::host
