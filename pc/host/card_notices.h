#pragma once
// The notices about what is on a card image or block device: no FAT file
// system (what is there instead, and mkfs.fat), a damaged one or one that
// a failed write left inconsistent (fsck.fat),
// a volume label that the card should not have (fatlabel, mlabel), and no
// free space. Where the volume starts at the first byte of the path, the
// fix is a command to type.

#include <cstdint>
#include <string>

namespace pc::host {

struct CardPlace {
    std::string path;
    uint64_t offset = 0;        // the byte of `path` where the medium starts (mtools' offset, a partition)
    uint64_t volume_sector = 0;  // the sector of the medium where the FAT volume's boot sector is
    bool block_device = false;

    uint64_t volume_offset() const { return offset + volume_sector * 512; }
};

// `contents`: what the medium holds instead (medium_contents).
std::string no_fat_notice(const CardPlace& card, const std::string& contents);
// A volume larger than its partition or its medium.
std::string oversized_volume_notice(const CardPlace& card);
// Damage that the run met: clusters that two entries share, a broken chain.
std::string damaged_volume_notice(const CardPlace& card);
// FAT or directory sectors that the card refused twice: the run's end could not mend them.
std::string unwritten_metadata_notice(const CardPlace& card);
std::string volume_label_notice(const CardPlace& card, const std::string& label);
// For SRAMPREP's fill, which found no room for a single block.
std::string no_free_space_notice(const std::string& path);

}  // namespace pc::host
