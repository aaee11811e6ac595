#pragma once
// Where free clusters are found: a search that starts at a hint and moves
// on from the last cluster taken, so a run of allocations costs O(1) each
// and a fresh volume is filled with one contiguous run. The clusters from
// where the search began up to the hint are known to be taken, so that the
// search that wraps to the volume's start stops where the first began: a
// volume filled to its end is known full without a second pass over the
// FAT. It also keeps the count of free clusters once that is known: from a
// count of the FAT, or from a volume found full. FAT32's FSInfo count is not
// taken, since another system may have left it wrong.

#include <cstdint>
#include <optional>

#include "pc/fat/fat_table.h"
#include "pc/fat/geometry.h"

namespace pc::fat {

class ClusterAllocator {
public:
    ClusterAllocator(FatTable& fat, const Geometry& geometry, uint32_t hint);

    // A free cluster, without taking it; nothing when the volume is full.
    IoResult<std::optional<uint32_t>> find_free();
    // Takes the free `cluster` as the new end of a chain, linked after
    // `previous` (0: it starts a chain).
    IoStatus take(uint32_t cluster, uint32_t previous);
    void released(uint32_t clusters);

    uint32_t hint() const { return hint_ <= geometry_.last_cluster() ? hint_ : 2; }
    // Exact when known: the FAT as the cache holds it has that many free clusters.
    std::optional<uint32_t> free_count() const { return free_count_; }
    // Counts the free clusters of the FAT, which makes the count known.
    IoResult<uint32_t> count_free();
    // A change of the FAT that stopped halfway leaves the count unknown.
    void forget_free_count() { free_count_.reset(); }

private:
    IoResult<std::optional<uint32_t>> search(uint32_t from, uint32_t to);

    FatTable& fat_;
    const Geometry& geometry_;
    uint32_t hint_;  // up to last_cluster() + 1, past the end
    uint32_t taken_from_;  // every cluster from here up to the hint is taken
    std::optional<uint32_t> free_count_;
    bool known_full_ = false;  // until a cluster is released
};

}  // namespace pc::fat
