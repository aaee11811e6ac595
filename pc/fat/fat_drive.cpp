/*
 * Serves the kernel's file requests on one FAT volume, which the first path request mounts and the
 * open files then share. Open and create both look the path up first, then check the entry and its
 * cluster chain before they hand out a FatFile. Requests that may change a file also demand that
 * no other entry shares its clusters, because writing or freeing them would damage that other
 * file.
 */
#include "pc/fat/fat_drive.h"

#include <optional>
#include <utility>

#include "pc/fat/chain_ownership.h"
#include "pc/fat/cluster_chain.h"
#include "pc/fat/device_status.h"
#include "pc/fat/directory.h"
#include "pc/fat/fat_file.h"
#include "pc/fat/path_walk.h"
#include "pc/fat/volume.h"

namespace pc::fat {

namespace {

// The bits a caller of create may choose. Directory and volume-label bits are left out, so a
// create cannot produce an entry of another kind.
constexpr uint8_t file_attribute_mask =
    attribute::ReadOnly | attribute::Hidden | attribute::System | attribute::Archive;

class FatDrive final : public Drive {
public:
    FatDrive(std::shared_ptr<SectorDevice> device, DosClock clock, LeftUnwritten left_unwritten)
        : device_(std::move(device)), clock_(std::move(clock)), left_unwritten_(std::move(left_unwritten)) {}

    IoStatus check_directory(const DosPath& path) override {
        Volume* volume = TRY(mounted());
        // The full path length makes the last name count as a directory too, where look_up stops
        // at the parent.
        TRY(find_directory(*volume, path, path.size()));
        return Done{};
    }

    IoResult<std::unique_ptr<OpenFile>> open(const DosPath& path, OpenAccess access) override {
        Lookup lookup = TRY(look_up(path));
        Volume& volume = *lookup.volume;
        const std::optional<FoundEntry>& match = lookup.found.scan.match;
        if (!match)
            return unexpected(IoError::dos(DosError::FileNotFound));
        const DirEntry& entry = match->entry;
        if (!is_plain_file(entry) || (access != OpenAccess::Read && (entry.attributes & attribute::ReadOnly)))
            return unexpected(IoError::dos(DosError::AccessDenied));
        // Reading changes nothing on the medium, so the chain is only measured here; the
        // sole-owner check is kept for access that can write.
        if (access == OpenAccess::Read) {
            ChainExtent chain = TRY(measure_chain(volume.fat(), volume.geometry(), entry.first_cluster()));
            if (!holds_size(volume, entry, chain))
                return unexpected(corrupt_volume());
            return std::unique_ptr<OpenFile>(std::make_unique<FatFile>(volume_, clock_, *match, chain));
        }
        OwnedChain chain = TRY(OwnedChain::measure(volume, *match));
        if (!holds_size(volume, entry, chain.extent()))
            return unexpected(corrupt_volume());
        TRY(chain.check_sole_owner());
        return std::unique_ptr<OpenFile>(std::make_unique<FatFile>(volume_, clock_, *match, chain.extent()));
    }

    IoResult<std::unique_ptr<OpenFile>> create(const DosPath& path, uint8_t attributes) override {
        Lookup lookup = TRY(look_up(path));
        Volume& volume = *lookup.volume;
        const ParentScan& found = lookup.found;
        // Archive is set whatever the caller asked for: a request for read-only plus directory
        // becomes read-only plus archive.
        const uint8_t kept = static_cast<uint8_t>((attributes & file_attribute_mask) | attribute::Archive);
        if (found.scan.match)
            return truncate_existing(volume, *found.scan.match, kept);
        return create_new(volume, found.parent, found.scan, found.name, kept);
    }

    IoStatus flush() override {
        // A drive never used has nothing cached, and a reset does not mount it.
        if (!volume_)
            return Done{};
        IoStatus flushed = volume_->flush();
        // Asked after the flush, so it covers only what this further attempt could not write
        // either. The callback is emptied before it is called, so it runs once even if it leads
        // back into flush.
        if (volume_->metadata_unwritten() && left_unwritten_)
            std::exchange(left_unwritten_, nullptr)();
        return flushed;
    }

private:
    // A chain longer than the size needs is accepted, a shorter one is not: three clusters of 2048
    // bytes hold 6144, so a size of 6145 fails. The product is taken in 64 bits because 1048576
    // clusters of 4096 bytes would wrap to 0 in 32.
    static bool holds_size(Volume& volume, const DirEntry& entry, const ChainExtent& chain) {
        return entry.file_size.get() <= static_cast<uint64_t>(chain.length) * volume.geometry().cluster_bytes();
    }

    // The mounted volume and the scan of the directory that holds the last name of `path`.
    struct Lookup {
        // Borrowed from volume_, which is not replaced once it is set.
        Volume* volume;
        ParentScan found;
    };
    IoResult<Lookup> look_up(const DosPath& path) {
        Volume* volume = TRY(mounted());
        ParentScan found = TRY(scan_parent(*volume, path));
        return Lookup{volume, std::move(found)};
    }

    IoResult<Volume*> mounted() {
        // A failed mount returns before the assignment, so volume_ stays empty and the next
        // request tries to mount again.
        if (!volume_)
            volume_ = TRY(Volume::mount(device_));
        return volume_.get();
    }

    // DOS's create of an existing file: the same entry, length 0, its chain freed.
    IoResult<std::unique_ptr<OpenFile>> truncate_existing(Volume& volume, const FoundEntry& found, uint8_t attributes) {
        if (!is_plain_file(found.entry) || (found.entry.attributes & attribute::ReadOnly))
            return unexpected(IoError::dos(DosError::AccessDenied));
        TRY(volume.io().require_writable());
        // The size is not compared with the chain as in open, because the file is cut to nothing
        // anyway. Ownership does matter, since recreate frees these clusters.
        OwnedChain owned = TRY(OwnedChain::measure(volume, found));
        TRY(owned.check_sole_owner());
        // The file starts out with the old chain, because recreate needs its extent to know what
        // to free.
        auto file = std::make_unique<FatFile>(volume_, clock_, found, owned.extent());
        TRY(file->recreate(attributes));
        return std::unique_ptr<OpenFile>(std::move(file));
    }

    IoResult<std::unique_ptr<OpenFile>> create_new(Volume& volume, DirectoryRef parent, const DirectoryScan& scan,
                                                   const FcbName& name, uint8_t attributes) {
        TRY(volume.io().require_writable());
        const EntryPlace place = TRY(new_entry_place(volume, parent, scan));
        // First cluster 0 and an empty extent mean that the file owns no clusters; its first write
        // of data takes one. The entry is written before the file is handed out, so a failure
        // there gives the caller no open file.
        const FoundEntry created{new_entry(name, attributes, 0, clock_), place};
        TRY(write_entry(volume, created.place, created.entry));
        return std::unique_ptr<OpenFile>(std::make_unique<FatFile>(volume_, clock_, created, ChainExtent{}));
    }

    std::shared_ptr<SectorDevice> device_;
    DosClock clock_;
    LeftUnwritten left_unwritten_;
    std::shared_ptr<Volume> volume_;
};

}  // namespace

std::unique_ptr<Drive> make_fat_drive(std::shared_ptr<SectorDevice> device, DosClock clock,
                                      LeftUnwritten left_unwritten) {
    return std::make_unique<FatDrive>(std::move(device), std::move(clock), std::move(left_unwritten));
}

}  // namespace pc::fat
