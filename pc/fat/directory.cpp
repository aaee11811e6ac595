/*
 * Reads and edits directories one sector at a time. Lookup and listing both go through
 * walk_directory, which follows either the fixed root or a cluster chain and hands 512-byte
 * sectors to a visitor that can stop it. Adding an entry runs in order: scan_directory finds the
 * first reusable slot and the last cluster it reached, new_entry_place turns that into a place,
 * growing the chain if it must, and write_entry stores the entry there. First cluster 0 stands for
 * the fixed root throughout; it has no chain and cannot grow.
 */
#include "pc/fat/directory.h"

#include <cstring>

#include "pc/dos/dos_path.h"
#include "pc/fat/cluster_chain.h"
#include "pc/fat/device_status.h"

namespace pc::fat {

namespace {

// Copies the entry out, because the walk reuses its sector buffer and a found entry has to outlive
// it. Slot 3, for example, starts at byte 96.
DirEntry entry_at(std::span<const uint8_t> sector, uint32_t slot) {
    DirEntry entry;
    std::memcpy(&entry, sector.data() + slot * sizeof(DirEntry), sizeof entry);
    return entry;
}

IoStatus walk_fixed_root(Volume& volume, const DirectorySectorVisitor& visit) {
    const Geometry& g = volume.geometry();
    std::array<uint8_t, 512> data{};
    for (uint32_t i = 0; i < g.root_dir_sectors; ++i) {
        TRY(volume.io().read(g.root_dir_sector + i, data));
        if (!visit(g.root_dir_sector + i, data))
            break;
    }
    return Done{};
}

// Appends a zeroed cluster to the directory chain ending at `last_cluster`;
// its first slot, or nothing when the volume is full.
IoResult<std::optional<EntryPlace>> grow_directory(Volume& volume, uint32_t last_cluster) {
    const Geometry& g = volume.geometry();
    TRY(volume.io().require_writable());
    const std::optional<uint32_t> found = TRY(volume.allocator().find_free());
    if (!found)
        return std::optional<EntryPlace>{};
    const uint32_t cluster = *found;
    // The new cluster is zeroed (all entries "end") before the chain reaches it.
    const std::vector<uint8_t> zeros(g.cluster_bytes(), 0);
    TRY(volume.data_writable());
    // The chain gains the cluster only at take() below, so a failed write here returns with the
    // directory's chain as it was. The volume is told as well, since this counts as a failed
    // metadata write.
    if (IoStatus zeroed = volume.io().write(g.cluster_sector(cluster), zeros); !zeroed) {
        volume.metadata_write_failed(zeroed.error());
        return unexpected(zeroed.error());
    }
    TRY(volume.allocator().take(cluster, last_cluster));
    // The link goes out before the caller writes an entry into the new cluster, so that entry does
    // not land where the chain on the medium does not lead yet.
    TRY(volume.flush_metadata());
    return std::optional<EntryPlace>{EntryPlace{g.cluster_sector(cluster), 0}};
}

}  // namespace

DirectoryRef root_directory(const Geometry& geometry) {
    return DirectoryRef{geometry.fixed_root() ? 0 : geometry.root_cluster};
}

// The first byte is tested before the attributes, so a deleted long-name piece counts as Deleted
// and its slot can be reused. What is left over is Live, subdirectories and volume labels
// included; callers that want a plain file must check for that themselves.
EntryKind classify(const DirEntry& entry) {
    const auto first = static_cast<uint8_t>(entry.name[0]);
    if (first == dir_end_marker)
        return EntryKind::End;
    if (first == dir_deleted_marker)
        return EntryKind::Deleted;
    if ((entry.attributes & 0x3F) == long_name_attributes)
        return EntryKind::LongName;
    return EntryKind::Live;
}

FcbName fcb_name(std::string_view name) {
    const std::string text = to_fcb_name(name);
    FcbName fcb;
    std::memcpy(fcb.data(), text.data(), fcb.size());
    // A name that really begins with the deleted marker's byte is stored with the escape byte
    // instead, or classify would take the entry for a deleted one. entry_name turns it back.
    if (static_cast<uint8_t>(fcb[0]) == dir_deleted_marker)
        fcb[0] = static_cast<char>(dir_e5_escape);
    return fcb;
}

std::string entry_name(const DirEntry& entry) {
    std::string base(entry.name.data(), 8);
    std::string ext(entry.name.data() + 8, 3);
    if (static_cast<uint8_t>(base[0]) == dir_e5_escape)
        base[0] = static_cast<char>(dir_deleted_marker);
    // For an all-blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the erase
    // empties the string. That is how a name without an extension comes out without a dot.
    base.erase(base.find_last_not_of(' ') + 1);
    ext.erase(ext.find_last_not_of(' ') + 1);
    return ext.empty() ? base : base + "." + ext;
}

void stamp(DirEntry& entry, const DosClock& clock) {
    const DosDateTime now = clock ? clock() : DosDateTime{};
    entry.write_time.set(now.packed_time());
    entry.write_date.set(now.packed_date());
}

IoStatus walk_directory(Volume& volume, DirectoryRef directory, const DirectorySectorVisitor& visit,
                        uint32_t* last_cluster) {
    if (directory.first_cluster == 0)
        return walk_fixed_root(volume, visit);
    const Geometry& g = volume.geometry();
    std::vector<uint8_t> data(g.cluster_bytes());
    uint32_t cluster = directory.first_cluster;
    for (uint32_t visited = 0;; ++visited) {
        // Checked before the cluster number is turned into a sector. A chain without a loop has at
        // most cluster_count clusters, so arriving here after that many reads means that it loops.
        if (visited == g.cluster_count || !g.valid_cluster(cluster))
            return unexpected(corrupt_volume());
        if (last_cluster)
            *last_cluster = cluster;
        TRY(volume.io().read(g.cluster_sector(cluster), data));
        // The whole cluster is read in one request and handed out in 512-byte slices. A slice is
        // good only during its visit, as the next cluster overwrites the buffer.
        for (uint32_t i = 0; i < g.sectors_per_cluster; ++i) {
            if (!visit(g.cluster_sector(cluster) + i, std::span<const uint8_t>(data).subspan(i * 512, 512)))
                return Done{};
        }
        std::optional<uint32_t> next = TRY(next_cluster(volume.fat(), g, cluster));
        if (!next)
            return Done{};
        cluster = *next;
    }
}

// A deleted slot is remembered but does not end the search, since the name may still follow it;
// the end marker does. When neither a match nor a free slot turns up, the walk has reached the end
// of the chain, so last_cluster is its true tail. After an early stop it is just the cluster where
// the walk stopped.
IoResult<DirectoryScan> scan_directory(Volume& volume, DirectoryRef directory, const FcbName& name) {
    DirectoryScan scan;
    IoStatus walked = walk_directory(
        volume, directory,
        [&](uint32_t sector, std::span<const uint8_t> data) {
            for (uint32_t slot = 0; slot < dir_entries_per_sector; ++slot) {
                const DirEntry entry = entry_at(data, slot);
                const EntryKind kind = classify(entry);
                if (kind == EntryKind::End || kind == EntryKind::Deleted) {
                    if (!scan.free_slot)
                        scan.free_slot = EntryPlace{sector, slot};
                    if (kind == EntryKind::End)
                        return false;
                } else if (kind == EntryKind::Live && entry.name == name) {
                    scan.match = FoundEntry{entry, EntryPlace{sector, slot}};
                    return false;
                }
            }
            return true;
        },
        &scan.last_cluster);
    if (!walked)
        return unexpected(walked.error());
    return scan;
}

IoResult<std::vector<FoundEntry>> list_directory(Volume& volume, DirectoryRef directory) {
    std::vector<FoundEntry> entries;
    IoStatus walked = walk_directory(volume, directory, [&](uint32_t sector, std::span<const uint8_t> data) {
        for (uint32_t slot = 0; slot < dir_entries_per_sector; ++slot) {
            const DirEntry entry = entry_at(data, slot);
            const EntryKind kind = classify(entry);
            if (kind == EntryKind::End)
                return false;
            if (kind == EntryKind::Live)
                entries.push_back(FoundEntry{entry, EntryPlace{sector, slot}});
        }
        return true;
    });
    if (!walked)
        return unexpected(walked.error());
    return entries;
}

namespace {

// A sector holds many entries, so it is read, changed in one slot and written back whole; the
// neighbouring entries keep their bytes.
IoStatus put_entry(Volume& volume, EntryPlace place, const DirEntry& entry) {
    std::array<uint8_t, 512> data{};
    TRY(volume.io().read(place.sector, data));
    std::memcpy(data.data() + place.slot * sizeof(DirEntry), &entry, sizeof entry);
    TRY(volume.io().write(place.sector, data));
    // An entry records a file's state: it goes out now, after all that was
    // written before it, and the request that wrote it hears how that went.
    return volume.io().flush();
}

}  // namespace

IoStatus write_entry(Volume& volume, EntryPlace place, const DirEntry& entry) {
    // Checked outside put_entry, so that a refusal to write at all is not reported to the volume
    // as a failed metadata write.
    TRY(volume.io().require_writable());
    IoStatus written = put_entry(volume, place, entry);
    if (!written)
        volume.metadata_write_failed(written.error());
    return written;
}

DirEntry new_entry(const FcbName& name, uint8_t attributes, uint32_t first_cluster, const DosClock& clock) {
    DirEntry entry;
    entry.name = name;
    entry.attributes = attributes;
    entry.set_first_cluster(first_cluster);
    stamp(entry, clock);
    // The creation and access fields are copied from the stamp rather than taken from the clock
    // again, so they cannot differ from the write time.
    entry.create_time = entry.write_time;
    entry.create_date = entry.write_date;
    entry.access_date = entry.write_date;
    return entry;
}

IoResult<EntryPlace> new_entry_place(Volume& volume, DirectoryRef directory, const DirectoryScan& scan) {
    std::optional<EntryPlace> place = scan.free_slot;
    // Growing relies on scan.last_cluster being the chain's tail, which holds only because the
    // scan found no free slot. The scan must therefore be of this same directory and still
    // current.
    if (!place && directory.first_cluster != 0) {
        place = TRY(grow_directory(volume, scan.last_cluster));
    }
    if (!place)
        return unexpected(IoError::dos(DosError::AccessDenied, DosError::CannotMakeDirectoryEntry));
    return *place;
}

}  // namespace pc::fat
