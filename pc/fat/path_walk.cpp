/*
 * Walks a DOS path from the root directory down, one name at a time, turning each name into its
 * on-disk form and scanning the current directory for it. The parent lookup walks all names but
 * the last, then scans for that one and hands back the directory, the name and the scan together.
 */
#include "pc/fat/path_walk.h"

#include "pc/dos/dos_path.h"
#include "pc/fat/device_status.h"

namespace pc::fat {

std::optional<FcbName> on_disk_name(const std::string& name) {
    std::optional<std::string> normalized = normalize_8_3(name);
    if (!normalized)
        return std::nullopt;
    return fcb_name(*normalized);
}

bool is_plain_file(const DirEntry& entry) {
    return (entry.attributes & (attribute::Directory | attribute::VolumeLabel)) == 0;
}

bool is_subdirectory(const DirEntry& entry) {
    // An entry with both bits set is neither a plain file nor a subdirectory, so the walk does not
    // descend into it.
    return (entry.attributes & (attribute::Directory | attribute::VolumeLabel)) == attribute::Directory;
}

// A depth of 0 gives the root without any scan; `depth` must not exceed the number of names in
// `path`.
IoResult<DirectoryRef> find_directory(Volume& volume, const DosPath& path, size_t depth) {
    DirectoryRef directory = root_directory(volume.geometry());
    for (size_t i = 0; i < depth; ++i) {
        const std::optional<FcbName> name = on_disk_name(path[i]);
        if (!name)
            return unexpected(IoError::dos(DosError::PathNotFound));
        DirectoryScan scan = TRY(scan_directory(volume, directory, *name));
        if (!scan.match || !is_subdirectory(scan.match->entry))
            return unexpected(IoError::dos(DosError::PathNotFound));
        const uint32_t cluster = scan.match->entry.first_cluster();
        // Checked before the next scan or the caller takes the number as a directory's start.
        if (!volume.geometry().valid_cluster(cluster))
            return unexpected(corrupt_volume());
        directory = DirectoryRef{cluster};
    }
    return directory;
}

IoResult<ParentScan> scan_parent(Volume& volume, const DosPath& path) {
    if (path.empty())
        return unexpected(IoError::dos(DosError::AccessDenied));  // the root is a directory
    const std::optional<FcbName> name = on_disk_name(path.back());
    if (!name)
        return unexpected(IoError::dos(DosError::FileNotFound));
    DirectoryRef parent = TRY(find_directory(volume, path, path.size() - 1));
    DirectoryScan scan = TRY(scan_directory(volume, parent, *name));
    // A name that was not found is no error here: the caller must look at scan.match.
    return ParentScan{parent, *name, scan};
}

}  // namespace pc::fat
