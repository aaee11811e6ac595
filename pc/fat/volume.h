#pragma once
// A mounted FAT volume: its layout, its sectors, its FAT and the search for
// free clusters, shared by the drive and its open files.

#include <cstdint>
#include <memory>
#include <optional>

#include "pc/fat/cluster_allocator.h"
#include "pc/fat/fat_table.h"
#include "pc/fat/geometry.h"
#include "pc/fat/volume_io.h"
#include "pc/io_error.h"
#include "pc/sector_device.h"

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
    // MBR that starts with a FAT boot sector, whatever its type ID. A medium without one, or with a volume larger than its
    // partition or the device, is "unknown media" (damaged_medium).
    static IoResult<std::shared_ptr<Volume>> mount(std::shared_ptr<SectorDevice> device);

    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;

    const Geometry& geometry() const { return geometry_; }
    VolumeIo& io() { return io_; }
    FatTable& fat() { return fat_; }
    ClusterAllocator& allocator() { return allocator_; }

    // Changed FAT sectors, then FAT32's FSInfo.
    IoStatus flush_metadata();
    // All of it, made durable on the device.
    IoStatus flush();

    // What FAT32's FSInfo sector says.
    struct FsInfoState {
        bool present = false;
        uint32_t free_count = 0;
        uint32_t next_free = 0;
    };

private:
    Volume(std::shared_ptr<SectorDevice> device, uint64_t start, const Geometry& geometry,
           const FsInfoState& fs_info);
    IoStatus write_fs_info();

    Geometry geometry_;
    VolumeIo io_;
    FatTable fat_;
    FsInfoState fs_info_;  // as on the medium
    ClusterAllocator allocator_;
};

}  // namespace pc::fat
