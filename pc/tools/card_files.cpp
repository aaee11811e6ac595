/*
 * Adds and reads files and directories on a card. File contents go through a temporary FAT drive,
 * while new directories, listings and space counts work on a mounted volume directly. Both borrow
 * the caller's device, which must stay alive for the length of the call. TRY returns early with
 * the error, so the order of steps decides what a failed call leaves on the medium.
 */
#include "pc/tools/card_files.h"

#include <array>
#include <cstring>
#include <memory>

#include "pc/base/unexamined.h"
#include "pc/fat/directory.h"
#include "pc/fat/fat_drive.h"
#include "pc/fat/path_walk.h"
#include "pc/fat/volume.h"
#include "pc/tools/borrowed_device.h"

namespace pc::tools {

namespace {

// The clock is a fixed moment, so entries that the drive stamps carry `when`.
std::unique_ptr<Drive> drive_on(SectorDevice& device, DosDateTime when) {
    return fat::make_fat_drive(borrowed_device(device), [when] { return when; });
}

fat::DirEntry directory_entry(const fat::FcbName& name, uint32_t cluster, DosDateTime when) {
    return fat::new_entry(name, attribute::Directory, cluster, [when] { return when; });
}

fat::FcbName dot_name(int dots) {
    fat::FcbName name;
    name.fill(' ');
    for (int i = 0; i < dots; ++i)
        name[i] = '.';
    return name;
}

// The first sector of a new directory: "." and "..".
IoStatus write_dot_entries(fat::Volume& volume, uint32_t cluster, fat::DirectoryRef parent, DosDateTime when) {
    std::array<uint8_t, 512> sector{};
    // FAT writes 0 in ".." when the parent is the root, even on FAT32, where the root has a
    // cluster number of its own.
    const uint32_t parent_cluster = parent.first_cluster == volume.geometry().root_cluster ? 0 : parent.first_cluster;
    const fat::DirEntry dot = directory_entry(dot_name(1), cluster, when);
    const fat::DirEntry dotdot = directory_entry(dot_name(2), parent_cluster, when);
    std::memcpy(sector.data(), &dot, sizeof dot);
    std::memcpy(sector.data() + sizeof dot, &dotdot, sizeof dotdot);
    // The whole cluster is zeroed, not just the first sector: a zero first byte ends a directory,
    // and old bytes left there would be read as entries.
    std::vector<uint8_t> cleared(volume.geometry().cluster_bytes(), 0);
    std::copy(sector.begin(), sector.end(), cleared.begin());
    return volume.io().write(volume.geometry().cluster_sector(cluster), cleared);
}

}  // namespace

IoStatus add_file(SectorDevice& device, const DosPath& path, std::span<const uint8_t> contents, uint8_t attributes,
                  DosDateTime when) {
    std::unique_ptr<Drive> drive = drive_on(device, when);
    std::unique_ptr<OpenFile> file = TRY(drive->create(path, attributes));
    // The result is held back without TRY so that the file is closed even after a failed write.
    IoResult<uint32_t> written = file->write(0, contents);
    TRY(file->close());
    if (!written)
        return unexpected(written.error());
    TRY(drive->flush());
    // A full volume shows as a short count, not an error: 600 of 1000 bytes gives WriteFault,
    // after the flush of what was written.
    if (*written < contents.size())
        return unexpected(IoError::dos(DosError::WriteFault));
    return Done{};
}

IoStatus add_directory(SectorDevice& device, const DosPath& path, DosDateTime when) {
    std::shared_ptr<fat::Volume> mounted = TRY(fat::Volume::mount(borrowed_device(device)));
    fat::Volume& volume = *mounted;
    fat::ParentScan found = TRY(fat::scan_parent(volume, path));
    if (found.scan.match)
        return unexpected(IoError::dos(DosError::AccessDenied));
    const fat::EntryPlace place = TRY(new_entry_place(volume, found.parent, found.scan));
    std::optional<uint32_t> cluster = TRY(volume.allocator().find_free());
    if (!cluster)
        return unexpected(IoError::dos(DosError::AccessDenied, DosError::CannotMakeDirectoryEntry));
    // The cluster is filled first, then claimed in the FAT, and the parent's entry comes last. A
    // failure before that last step therefore leaves no entry pointing at an unprepared cluster.
    TRY(write_dot_entries(volume, *cluster, found.parent, when));
    TRY(volume.allocator().take(*cluster, 0));
    TRY(volume.flush_metadata());
    TRY(fat::write_entry(volume, place, directory_entry(found.name, *cluster, when)));
    return volume.flush();
}

IoResult<std::vector<CardEntry>> list_files(SectorDevice& device, const DosPath& directory) {
    std::shared_ptr<fat::Volume> mounted = TRY(fat::Volume::mount(borrowed_device(device)));
    fat::Volume& volume = *mounted;
    fat::DirectoryRef where = TRY(fat::find_directory(volume, directory, directory.size()));
    std::vector<fat::FoundEntry> entries = TRY(fat::list_directory(volume, where));
    std::vector<CardEntry> files;
    for (const fat::FoundEntry& found : entries) {
        const fat::DirEntry& entry = found.entry;
        // Long-name pieces have attribute 0Fh, which includes the volume-label bit, so the same
        // test drops them.
        if (entry.name[0] == '.' || (entry.attributes & attribute::VolumeLabel))
            continue;
        files.push_back(CardEntry{fat::entry_name(entry), entry.attributes, entry.file_size.get(),
                                  entry.first_cluster(), entry.write_date.get(), entry.write_time.get()});
    }
    return files;
}

IoResult<std::vector<uint8_t>> read_file(SectorDevice& device, const DosPath& path) {
    std::unique_ptr<Drive> drive = drive_on(device, DosDateTime{});
    std::unique_ptr<OpenFile> file = TRY(drive->open(path, OpenAccess::Read));
    std::vector<uint8_t> contents(file->size());
    IoResult<uint32_t> read = file->read(0, contents);
    first_failure_stands(file->close());
    if (!read)
        return unexpected(read.error());
    // A read that came up short shrinks the result to the bytes received.
    contents.resize(*read);
    return contents;
}

IoResult<CardSpace> card_space(SectorDevice& device) {
    std::shared_ptr<fat::Volume> mounted = TRY(fat::Volume::mount(borrowed_device(device)));
    fat::Volume& volume = *mounted;
    const fat::Geometry& g = volume.geometry();
    CardSpace space{g.cluster_bytes(), g.cluster_count, 0};
    // Data clusters are numbered from 2; the first two FAT entries are reserved.
    for (uint32_t cluster = 2; cluster <= g.last_cluster(); ++cluster) {
        uint32_t value = TRY(volume.fat().get(cluster));
        space.free_clusters += value == 0 ? 1 : 0;
    }
    return space;
}

}  // namespace pc::tools
