#pragma once
// A mounted FAT volume: its layout, its sectors, its FAT and the search for
// free clusters, shared by the drive and its open files.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "pc/fat/cluster_allocator.h"
#include "pc/fat/fat_table.h"
#include "pc/fat/geometry.h"
#include "pc/fat/on_disk.h"
#include "pc/fat/volume_io.h"
#include "pc/base/io_error.h"
#include "pc/base/sector_device.h"

namespace pc::fat {

// Where a volume's boot sector stands: the device's first sector, or for a
// whole card the first partition that starts with a FAT boot sector.
struct VolumeLocation {
    uint64_t start = 0;
    uint64_t room = 0;  // sectors from the start that the volume may use: its partition's, within the device
    Geometry geometry;
};

// None when no FAT boot sector is found there.
IoResult<std::optional<VolumeLocation>> locate_volume(SectorDevice& device);

class Volume {
public:
    // The volume at the start of `device`, or in the first partition of its
    // MBR that starts with a FAT boot sector, whatever its type ID. A medium without one, or with a volume larger than
    // its partition or the device, is "unknown media" (damaged_medium).
    static IoResult<std::shared_ptr<Volume>> mount(std::shared_ptr<SectorDevice> device);

    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;

    const Geometry& geometry() const { return geometry_; }
    VolumeIo& io() { return io_; }
    FatTable& fat() { return fat_; }
    ClusterAllocator& allocator() { return allocator_; }

    // Changed FAT sectors, then the entries a failed write left unwritten,
    // then FAT32's FSInfo.
    IoStatus flush_metadata();
    // All of it, made durable on the device.
    IoStatus flush();

    // A write of the FAT, FSInfo or a directory that failed leaves the
    // medium's metadata other than the engine's: until a flush has written
    // all of it, no data is written (the failure is the answer), so that
    // nothing reaches the medium that its FAT and directories do not
    // account for. A file's close and the drive's flush at the end of a
    // run write it once more.
    void metadata_write_failed(const IoError& error) { failed_write_ = error; }
    bool metadata_unwritten() const { return failed_write_ || fat_.failed_write(); }
    // On the fill's every block: the test stays in the caller.
    IoStatus data_writable() const {
        if (!metadata_unwritten()) [[likely]]
            return Done{};
        return unexpected(failed_write_ ? *failed_write_ : *fat_.failed_write());
    }
    // The directory entry at `sector`, `slot` whose write failed at a
    // file's close: the next flush writes it.
    void entry_unwritten(uint32_t sector, uint32_t slot, const DirEntry& entry);

    // What FAT32's FSInfo sector says.
    struct FsInfoState {
        bool present = false;
        uint32_t free_count = 0;
        uint32_t next_free = 0;
    };
    const FsInfoState& fs_info() const { return fs_info_; }

private:
    struct UnwrittenEntry {
        uint32_t sector;
        uint32_t slot;
        DirEntry entry;
    };

    Volume(std::shared_ptr<SectorDevice> device, uint64_t start, const Geometry& geometry,
           const FsInfoState& fs_info);
    IoStatus write_unwritten_entries();
    uint32_t free_count_to_record();
    IoStatus write_fs_info();

    Geometry geometry_;
    VolumeIo io_;
    FatTable fat_;
    FsInfoState fs_info_;  // as on the medium
    ClusterAllocator allocator_;
    std::optional<IoError> failed_write_;  // of FSInfo or a directory
    std::vector<UnwrittenEntry> unwritten_entries_;
};

}  // namespace pc::fat
