#pragma once
// Following and freeing cluster chains. Every walk is bounded by the
// volume's cluster count, and every link is checked, so a chain that loops
// or leaves the volume is reported as a corrupt volume.

#include <cstdint>
#include <optional>

#include "pc/fat/device_status.h"
#include "pc/fat/fat_table.h"
#include "pc/fat/geometry.h"

namespace pc::fat {

// The cluster after `cluster` in its chain; 0 (never a cluster of a chain)
// at the chain's end. Whole chains are walked link by link, so this is inline.
inline IoResult<uint32_t> link_after(FatTable& fat, const Geometry& geometry, uint32_t cluster) {
    if (!geometry.valid_cluster(cluster))
        return unexpected(corrupt_volume());
    const uint32_t value = TRY(fat.get(cluster));
    if (geometry.is_end_of_chain(value))
        return 0u;
    // A free or bad cluster inside a chain, or a link out of the volume.
    if (!geometry.valid_cluster(value))
        return unexpected(corrupt_volume());
    return value;
}

// The cluster after `cluster` in its chain; nothing at the chain's end.
IoResult<std::optional<uint32_t>> next_cluster(FatTable& fat, const Geometry& geometry, uint32_t cluster);

struct ChainExtent {
    uint32_t length = 0;     // clusters
    uint32_t last = 0;       // 0 for an empty chain
    bool contiguous = true;  // each cluster follows the one before it
};

// The length and last cluster of the chain from `first` (0: no chain),
// with `visit(cluster)` called for each of its clusters in order.
template <class Visit>
IoResult<ChainExtent> measure_chain(FatTable& fat, const Geometry& geometry, uint32_t first, Visit&& visit) {
    ChainExtent extent;
    for (uint32_t cluster = first; cluster != 0;) {
        if (extent.length == geometry.cluster_count)
            return unexpected(corrupt_volume());  // longer than the volume: a loop
        if (extent.length > 0 && cluster != extent.last + 1)
            extent.contiguous = false;
        ++extent.length;
        extent.last = cluster;
        visit(cluster);
        cluster = TRY(link_after(fat, geometry, cluster));
    }
    return extent;
}

inline IoResult<ChainExtent> measure_chain(FatTable& fat, const Geometry& geometry, uint32_t first) {
    return measure_chain(fat, geometry, first, [](uint32_t) {});
}

// Marks the chain from `first` free. `measured` is its extent from
// measure_chain, taken before anything was written, so that a broken chain
// is refused before any of it is freed; a contiguous chain is freed as the
// run of clusters it is, without following its links again.
IoStatus free_chain(FatTable& fat, const Geometry& geometry, uint32_t first, const ChainExtent& measured);

}  // namespace pc::fat
