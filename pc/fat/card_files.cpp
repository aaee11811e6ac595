/*
 * Puts files and directories on a FAT card image, lists and reads them, and counts its free space,
 * each call working on a sector device that stays the caller's. File contents go through a
 * temporary Drive, as a program's would; directories, listings and the space count mount a Volume
 * and work on its structures directly. Nothing is kept between calls, so the functions that change
 * the card flush before they report success.
 */
#include "pc/fat/card_files.h"

#include <array>
#include <cstring>
#include <memory>

#include "pc/fat/directory.h"
#include "pc/fat/fat_drive.h"
#include "pc/fat/path_walk.h"
#include "pc/fat/volume.h"

namespace pc::fat {

namespace {

// The caller's device, lent to a drive or a volume for one call.
std::shared_ptr<SectorDevice> borrowed(SectorDevice& device) {
    // Shares ownership with an empty pointer, so it points at the device but never deletes it. The
    // device must outlive each copy.
    return std::shared_ptr<SectorDevice>(std::shared_ptr<SectorDevice>{}, &device);
}

// make_fat_drive is handed a device of its own to keep. This wrapper is what it gets, so
// destroying the drive destroys the wrapper and leaves the caller's device alone.
class BorrowedDevice final : public SectorDevice {
public:
    explicit BorrowedDevice(SectorDevice& device) : device_(device) {}
    uint64_t sector_count() const override { return device_.sector_count(); }
    bool read_only() const override { return device_.read_only(); }
    SectorStatus read(uint64_t first, std::span<uint8_t> data) override { return device_.read(first, data); }
    SectorStatus write(uint64_t first, std::span<const uint8_t> data) override { return device_.write(first, data); }
    SectorStatus flush() override { return device_.flush(); }
    std::vector<SectorRun> lost_writes() const override { return device_.lost_writes(); }
    SectorStatus sync() override { return device_.sync(); }

private:
    SectorDevice& device_;
};

// The clock answers with the same moment at each call, so what the drive stamps depends on the
// caller and not on the host's time.
std::unique_ptr<Drive> drive_on(SectorDevice& device, DosDateTime when) {
    return make_fat_drive(std::make_unique<BorrowedDevice>(device), [when] { return when; });
}

DirEntry directory_entry(const FcbName& name, uint32_t cluster, DosDateTime when) {
    DirEntry entry;
    entry.name = name;
    entry.attributes = attribute::Directory;
    entry.set_first_cluster(cluster);
    stamp(entry, [when] { return when; });
    // Copied from the write fields, so these must follow the call of stamp.
    entry.create_time = entry.write_time;
    entry.create_date = entry.write_date;
    entry.access_date = entry.write_date;
    return entry;
}

// Built by hand because normalize_8_3 refuses names with an empty base, which "." and ".." have.
FcbName dot_name(int dots) {
    FcbName name;
    name.fill(' ');
    for (int i = 0; i < dots; ++i)
        name[i] = '.';
    return name;
}

// The first sector of a new directory: "." and "..".
IoStatus write_dot_entries(Volume& volume, uint32_t cluster, DirectoryRef parent, DosDateTime when) {
    std::array<uint8_t, 512> sector{};
    // FAT has ".." hold cluster 0 when the parent is the root, even where the root lies in a
    // numbered cluster.
    const uint32_t parent_cluster = parent.first_cluster == volume.geometry().root_cluster ? 0 : parent.first_cluster;
    const DirEntry dot = directory_entry(dot_name(1), cluster, when);
    const DirEntry dotdot = directory_entry(dot_name(2), parent_cluster, when);
    std::memcpy(sector.data(), &dot, sizeof dot);
    std::memcpy(sector.data() + sizeof dot, &dotdot, sizeof dotdot);
    // The whole cluster is written, not just its first sector: a zero first byte marks the end of
    // a directory, and old data left in the cluster would be read as entries.
    std::vector<uint8_t> cleared(volume.geometry().cluster_bytes(), 0);
    std::copy(sector.begin(), sector.end(), cleared.begin());
    return volume.io().write(volume.geometry().cluster_sector(cluster), cleared);
}

}  // namespace

IoStatus add_file(SectorDevice& device, const DosPath& path, std::span<const uint8_t> contents, uint8_t attributes,
                  DosDateTime when) {
    std::unique_ptr<Drive> drive = drive_on(device, when);
    IoResult<std::unique_ptr<OpenFile>> file = drive->create(path, attributes);
    if (!file)
        return unexpected(file.error());
    // The result is kept rather than tested at once, so that the file is closed even when the
    // write failed. If both fail, the caller gets the error of close.
    IoResult<uint32_t> written = (*file)->write(0, contents);
    if (IoStatus closed = (*file)->close(); !closed)
        return closed;
    if (!written)
        return unexpected(written.error());
    if (IoStatus flushed = drive->flush(); !flushed)
        return flushed;
    // A full medium shows as a short count, not an error: 512 of 1000 bytes written becomes a
    // write fault here. By then the shorter file has been closed and flushed.
    if (*written < contents.size())
        return unexpected(IoError::dos(DosError::WriteFault));
    return Done{};
}

IoStatus add_directory(SectorDevice& device, const DosPath& path, DosDateTime when) {
    IoResult<std::shared_ptr<Volume>> mounted = Volume::mount(borrowed(device));
    if (!mounted)
        return unexpected(mounted.error());
    // The reference is good only while mounted holds the volume.
    Volume& volume = **mounted;
    IoResult<ParentScan> found = scan_parent(volume, path);
    if (!found)
        return unexpected(found.error());
    // A match of either kind, file or directory, refuses the new name.
    if (found->scan.match)
        return unexpected(IoError::dos(DosError::AccessDenied));
    const IoError no_room = IoError::dos(DosError::AccessDenied, DosError::CannotMakeDirectoryEntry);
    std::optional<EntryPlace> place = found->scan.free_slot;
    // First cluster 0 stands for the fixed root of a FAT volume, which has a set number of sectors
    // and cannot grow. Other directories get more room after their last cluster.
    if (!place && found->parent.first_cluster != 0) {
        IoResult<std::optional<EntryPlace>> grown = grow_directory(volume, found->scan.last_cluster);
        if (!grown)
            return unexpected(grown.error());
        // This may still be empty, which the next test turns into no_room.
        place = *grown;
    }
    if (!place)
        return unexpected(no_room);
    IoResult<std::optional<uint32_t>> cluster = volume.allocator().find_free();
    if (!cluster)
        return unexpected(cluster.error());
    if (!*cluster)
        return unexpected(no_room);
    // From here the order matters: the new cluster is filled, then taken in the FAT, then the FAT
    // is flushed, and only then does the parent get its entry. A failure on the way can leave a
    // cluster taken without an owner, but not an entry that leads to an unprepared or free
    // cluster.
    if (IoStatus written = write_dot_entries(volume, **cluster, found->parent, when); !written)
        return written;
    if (IoStatus taken = volume.allocator().take(**cluster, 0); !taken)
        return taken;
    if (IoStatus flushed = volume.flush_metadata(); !flushed)
        return flushed;
    if (IoStatus written = write_entry(volume, *place, directory_entry(found->name, **cluster, when)); !written)
        return written;
    return volume.flush();
}

IoResult<std::vector<CardEntry>> list_files(SectorDevice& device, const DosPath& directory) {
    IoResult<std::shared_ptr<Volume>> mounted = Volume::mount(borrowed(device));
    if (!mounted)
        return unexpected(mounted.error());
    Volume& volume = **mounted;
    IoResult<DirectoryRef> where = find_directory(volume, directory, directory.size());
    if (!where)
        return unexpected(where.error());
    IoResult<std::vector<FoundEntry>> entries = list_directory(volume, *where);
    if (!entries)
        return unexpected(entries.error());
    std::vector<CardEntry> files;
    for (const FoundEntry& found : *entries) {
        const DirEntry& entry = found.entry;
        // Leaves out "." and ".." by their first character, and the volume label. Subdirectories
        // stay in the list and can be told by their attributes.
        if (entry.name[0] == '.' || (entry.attributes & attribute::VolumeLabel))
            continue;
        files.push_back(CardEntry{entry_name(entry), entry.attributes, entry.file_size.get(), entry.first_cluster(),
                                  entry.write_date.get(), entry.write_time.get()});
    }
    return files;
}

IoResult<std::vector<uint8_t>> read_file(SectorDevice& device, const DosPath& path) {
    std::unique_ptr<Drive> drive = drive_on(device, DosDateTime{});
    IoResult<std::unique_ptr<OpenFile>> file = drive->open(path, OpenAccess::Read);
    if (!file)
        return unexpected(file.error());
    std::vector<uint8_t> contents((*file)->size());
    // The answer of close is dropped, since the bytes are already in memory by then; the read's
    // own error is reported after the file is let go.
    IoResult<uint32_t> read = (*file)->read(0, contents);
    (void)(*file)->close();
    if (!read)
        return unexpected(read.error());
    // Cuts off the zero bytes that remain when fewer bytes were read than the file's size
    // promised.
    contents.resize(*read);
    return contents;
}

IoResult<CardSpace> card_space(SectorDevice& device) {
    IoResult<std::shared_ptr<Volume>> mounted = Volume::mount(borrowed(device));
    if (!mounted)
        return unexpected(mounted.error());
    Volume& volume = **mounted;
    const Geometry& g = volume.geometry();
    CardSpace space{g.cluster_bytes(), g.cluster_count, 0};
    // FAT numbers its data clusters from 2, so the bound is the last cluster's number and not the
    // count: 100 clusters are 2 to 101. An entry of 0 means free. One unreadable entry ends the
    // count with its error rather than a partial total.
    for (uint32_t cluster = 2; cluster <= g.last_cluster(); ++cluster) {
        IoResult<uint32_t> value = volume.fat().get(cluster);
        if (!value)
            return unexpected(value.error());
        space.free_clusters += *value == 0 ? 1 : 0;
    }
    return space;
}

}  // namespace pc::fat
