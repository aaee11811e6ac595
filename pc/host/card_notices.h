#pragma once
// The notices about what is on a card image or block device: no FAT file
// system (what is there instead, and how to format it), a damaged one, a
// volume label that the card should not have, and no free space. Each face
// words them in its host's own tools; where the fix is a command, it is
// one that touches the card's FAT volume and nothing else.

#include <cstdint>
#include <string>
#include <vector>

#include "pc/host/unformatted_medium.h"

namespace pc::host {

// A device node of its own for one of a whole disk's partitions ("/dev/sdb1").
struct PartitionDevice {
    uint64_t first_sector = 0;  // where it starts on the disk
    std::string path;
};

struct CardPlace {
    std::string path;
    uint64_t offset = 0;        // the byte of `path` where the medium starts (mtools' offset, a partition)
    uint64_t volume_sector = 0;  // the sector of the medium where the FAT volume's boot sector is
    bool block_device = false;
    std::vector<PartitionDevice> partition_devices;  // a whole disk's

    uint64_t volume_offset() const { return offset + volume_sector * 512; }
};

class CardNotices {
public:
    virtual ~CardNotices() = default;
    // `found`: what the medium holds instead, and where its volume belongs.
    virtual std::string no_fat(const CardPlace& card, const UnformattedMedium& found) const = 0;
    // A volume larger than its partition or its medium.
    virtual std::string oversized_volume(const CardPlace& card) const = 0;
    // Damage that the run met: clusters that two entries share, a broken chain.
    virtual std::string damaged_volume(const CardPlace& card) const = 0;
    // FAT or directory sectors of the run that the card refused twice.
    virtual std::string unwritten_metadata(const CardPlace& card) const = 0;
    virtual std::string volume_label(const CardPlace& card, const std::string& label) const = 0;
    // For SRAMPREP's fill, which found no room for a single block.
    virtual std::string no_free_space(const std::string& path) const = 0;
};

// The other type or cluster size that makes a volume of the mismatch's
// size right: fewer or more sectors per cluster, for the same type, where
// some power of two from 1 to 128 gives a count inside the type's range.
std::optional<uint32_t> fitting_sectors_per_cluster(const ClusterCountMismatch& mismatch);
// The type whose range the count falls in: 12, 16 or 32.
int fitting_bits(const ClusterCountMismatch& mismatch);

}  // namespace pc::host
