/*
 * Steps along a chain and frees one whose extent was measured beforehand, going by the measured
 * length and not by the end mark.
 */
#include "pc/fat/cluster_chain.h"

namespace pc::fat {

IoResult<std::optional<uint32_t>> next_cluster(FatTable& fat, const Geometry& geometry, uint32_t cluster) {
    uint32_t next = TRY(link_after(fat, geometry, cluster));
    return next == 0 ? std::optional<uint32_t>{} : std::optional<uint32_t>{next};
}

IoStatus free_chain(FatTable& fat, const Geometry& geometry, uint32_t first, const ChainExtent& measured) {
    if (measured.contiguous) {
        for (uint32_t i = 0; i < measured.length; ++i) {
            TRY(fat.set(first + i, 0));
        }
        return Done{};
    }
    uint32_t cluster = first;
    for (uint32_t i = 0; i < measured.length; ++i) {
        // The link is read before its entry is cleared, since clearing erases it; after the last
        // cluster the count ends the loop.
        uint32_t next = TRY(link_after(fat, geometry, cluster));
        TRY(fat.set(cluster, 0));
        if (next != 0)
            cluster = next;
    }
    return Done{};
}

}  // namespace pc::fat
