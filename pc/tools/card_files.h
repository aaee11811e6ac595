#pragma once
// Putting files on a card and looking at what is there, through the same
// engine that the drives use: for the simulated PC and the tests. Each call
// mounts the volume afresh. A drive keeps FAT sectors cached, so add files
// before a drive has mounted the card; look at them once the drive's files
// are closed.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pc/dos/dos_clock.h"
#include "pc/dos/drive.h"
#include "pc/base/io_error.h"
#include "pc/base/sector_device.h"

namespace pc::tools {

struct CardEntry {
    std::string name;  // "DATA.FIL"
    uint8_t attributes = 0;
    uint32_t size = 0;
    uint32_t first_cluster = 0;
    uint16_t date = 0;  // packed, as on the medium
    uint16_t time = 0;
    bool operator==(const CardEntry&) const = default;
};

// A file with `contents` at `path` (created, or replaced when it exists).
// A volume without room for all of it gives DosError::WriteFault, and keeps
// the part that fitted.
IoStatus add_file(SectorDevice& device, const DosPath& path, std::span<const uint8_t> contents,
                  uint8_t attributes = 0, DosDateTime when = {});

// An empty subdirectory at `path`; a name already there is access denied.
IoStatus add_directory(SectorDevice& device, const DosPath& path, DosDateTime when = {});

// The files and subdirectories of a directory ("." and "..", long-name
// pieces, deleted entries and the volume label left out), in directory order.
IoResult<std::vector<CardEntry>> list_files(SectorDevice& device, const DosPath& directory = {});

IoResult<std::vector<uint8_t>> read_file(SectorDevice& device, const DosPath& path);

struct CardSpace {
    uint32_t cluster_bytes = 0;
    uint32_t clusters = 0;       // data clusters of the volume
    uint32_t free_clusters = 0;  // counted in the FAT
};

IoResult<CardSpace> card_space(SectorDevice& device);

}  // namespace pc::tools
