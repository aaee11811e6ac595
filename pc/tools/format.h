#pragma once
// A formatter for FAT volumes, laid out as mkfs.fat lays them out, for the
// simulated PC and the tests to make cards with; and, through
// card_files.h, a way to put files on them and to look at what is there.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pc/fat/geometry.h"
#include "pc/base/sector_device.h"
#include "pc/tools/card_files.h"
#include "pc/tools/memory_device.h"

namespace pc::tools {

struct FormatOptions {
    uint64_t bytes = 0;                   // the whole medium, MBR included
    std::optional<fat::FatType> type;          // nothing: by size, as mkfs.fat picks
    uint32_t sectors_per_cluster = 0;     // 0: as mkfs.fat picks for the size
    bool partitioned = false;             // an MBR with one FAT partition
    uint32_t partition_start = 2048;      // sectors, when partitioned
    uint32_t root_entries = 512;          // FAT12/16
    uint8_t fat_count = 2;
    uint32_t volume_id = 0x1234ABCD;
    std::string label = "NO NAME";
};

// Writes a fresh volume on `device` (sized by the device, not by `bytes`);
// false when the options give no valid volume of the type asked for.
bool format_volume(SectorDevice& device, const FormatOptions& options);

// A formatted card in memory; empty when the options give no valid volume.
std::unique_ptr<MemoryDevice> make_card(const FormatOptions& options);

}  // namespace pc::tools
