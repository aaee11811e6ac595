#pragma once
// The configuration files of mtools, which Linux users of DOS media keep,
// read as mtools 4 reads them: the drive sections ("drive e: file="/dev/sdb1"
// offset=N partition=N") in their order, and the first line that mtools
// refuses ("Syntax error at line N": a word it does not know, a value
// without its quotes, a bad number, a section without a file), since mtools
// then uses no drive of any file. The other settings (geometry, flags,
// global variables) are checked as mtools checks them and otherwise left
// alone. Keywords and drive letters are case-insensitive; '#' starts a
// comment up to the line end; newlines count as spaces except inside a
// quoted value, which ends on its line.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/base/drive_count.h"
#include "pc/host/medium_location.h"

namespace pc::host {

// "drive" replaces what earlier files said of the letter; "drive+" adds a
// description after them, "+drive" before them; "clear_drive" only removes
// them.
enum class MtoolsPlacement : uint8_t { Replace, Append, Prepend, Clear };

// One description of a drive as the file writes it.
struct MtoolsDescription {
    int drive = 0;  // 0 = A:
    // file=, offset= and partition=: the path with ~ and $VAR not yet
    // expanded; mtools takes partitions 1 to 4 and passes over any other.
    MediumLocation medium;
    int line = 0;  // of the section's keyword
    MtoolsPlacement placement = MtoolsPlacement::Replace;
    // Why this program cannot use a description that mtools takes (the old
    // one-line syntax); empty for a drive section.
    std::string unusable;
    bool operator==(const MtoolsDescription&) const = default;
};

struct MtoolsSyntaxError {
    int line = 0;
    std::string why;  // what is wrong and how to write it
    bool operator==(const MtoolsSyntaxError&) const = default;
};

struct MtoolsFile {
    // The sections of letters A to Z in their order; "drive 1:" and the
    // like, which mtools takes too, name no DOS drive and are left out.
    std::vector<MtoolsDescription> descriptions;
    std::optional<MtoolsSyntaxError> error;  // the line mtools stops at; the descriptions are then empty
};

MtoolsFile parse_mtools_config(std::string_view text);

// A description with the file it comes from.
struct MtoolsEntry {
    MtoolsDescription description;
    std::string source;   // the file's path, for notices
    int file_number = 0;  // the file's place in the reading order
    bool operator==(const MtoolsEntry&) const = default;
};

// For each letter, its descriptions in the order mtools tries them.
using MtoolsDrives = std::array<std::vector<MtoolsEntry>, drive_count>;

// What a host's mtools files describe, read in mtools' order.
struct MtoolsConfiguration {
    MtoolsDrives drives;
    std::vector<std::string> notices;  // files passed over, the line mtools refuses
};

// The file name of a description, as mtools makes it.
struct MtoolsFileName {
    std::string path;
    std::string unusable;  // why the name cannot be expanded here; empty when `path` holds it
};

// Adds one file's sections to what the files before it described. A
// "drive" or "clear_drive" section removes the letter's descriptions from
// other files, never those of its own file.
void merge_mtools_config(MtoolsDrives& drives, const MtoolsFile& file, const std::string& source,
                         int file_number);

}  // namespace pc::host
