#pragma once
// Finding what a path names on a volume: directories on the way must exist
// (path not found), the last name must exist (file not found).

#include <cstddef>
#include <optional>
#include <string>

#include "pc/dos/drive.h"
#include "pc/fat/directory.h"
#include "pc/fat/volume.h"

namespace pc::fat {

// The on-disk form of one name of a path, or nothing when it is no 8.3 name.
std::optional<FcbName> on_disk_name(const std::string& name);

bool is_plain_file(const DirEntry& entry);
bool is_subdirectory(const DirEntry& entry);

// The directory named by the first `depth` names of `path`.
IoResult<DirectoryRef> find_directory(Volume& volume, const DosPath& path, size_t depth);

// The directory that holds the last name of `path`, scanned for that name.
struct ParentScan {
    DirectoryRef parent;
    FcbName name;
    DirectoryScan scan;
};
IoResult<ParentScan> scan_parent(Volume& volume, const DosPath& path);

}  // namespace pc::fat
