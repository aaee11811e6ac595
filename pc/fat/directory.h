#pragma once
// Directories: the fixed root of FAT12/16 or a cluster chain of 32-byte
// entries. Only 8.3 entries are used; long-name pieces are passed over and
// never written, deleted entries are reused.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos_clock.h"
#include "pc/fat/on_disk.h"
#include "pc/fat/volume.h"

namespace pc::fat {

struct DirectoryRef {
    uint32_t first_cluster = 0;  // 0: the fixed root of FAT12/16
};

DirectoryRef root_directory(const Geometry& geometry);

// Where an entry is: a volume sector and the slot in it.
struct EntryPlace {
    uint32_t sector = 0;
    uint32_t slot = 0;
};

struct FoundEntry {
    DirEntry entry;
    EntryPlace place;
};

enum class EntryKind { End, Deleted, LongName, Live };
EntryKind classify(const DirEntry& entry);

using FcbName = std::array<char, 11>;
// The on-disk name of an upper-case 8.3 name ("DATA.FIL" -> "DATA    FIL").
FcbName fcb_name(std::string_view name);
// The 8.3 name of an entry ("DATA    FIL" -> "DATA.FIL").
std::string entry_name(const DirEntry& entry);

// The modification date and time of an entry; nothing (1980-01-01) without a clock.
void stamp(DirEntry& entry, const DosClock& clock);

struct DirectoryScan {
    std::optional<FoundEntry> match;
    std::optional<EntryPlace> free_slot;  // the first one
    uint32_t last_cluster = 0;            // of the chain, for growing it
};

IoResult<DirectoryScan> scan_directory(Volume& volume, DirectoryRef directory, const FcbName& name);

// Every live entry, "." and ".." included, in order.
IoResult<std::vector<FoundEntry>> list_directory(Volume& volume, DirectoryRef directory);

// Visits each sector of a directory in order until `visit` returns false.
using DirectorySectorVisitor = std::function<bool(uint32_t sector, std::span<const uint8_t> data)>;
IoStatus walk_directory(Volume& volume, DirectoryRef directory, const DirectorySectorVisitor& visit,
                        uint32_t* last_cluster = nullptr);

// Writes one entry in place, then hands it and all written before it to
// the medium (SectorDevice::flush). A failure is the volume's too
// (Volume::metadata_write_failed).
IoStatus write_entry(Volume& volume, EntryPlace place, const DirEntry& entry);

// A new entry: created, written and last accessed at the clock's time.
DirEntry new_entry(const FcbName& name, uint8_t attributes, uint32_t first_cluster, const DosClock& clock);

// Where a new entry of `directory` goes, from its scan: the first free
// slot, or the first slot of a cluster added to its chain. A full fixed
// root or a full volume has no room ("cannot make directory entry").
IoResult<EntryPlace> new_entry_place(Volume& volume, DirectoryRef directory, const DirectoryScan& scan);

}  // namespace pc::fat
