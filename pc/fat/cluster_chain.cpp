#include "pc/fat/cluster_chain.h"

#include "pc/fat/device_status.h"

namespace pc::fat {

IoResult<std::optional<uint32_t>> next_cluster(FatTable& fat, const Geometry& geometry, uint32_t cluster) {
    if (!geometry.valid_cluster(cluster))
        return unexpected(corrupt_volume());
    IoResult<uint32_t> value = fat.get(cluster);
    if (!value)
        return unexpected(value.error());
    if (geometry.is_end_of_chain(*value))
        return std::optional<uint32_t>{};
    // A free or bad cluster inside a chain, or a link out of the volume.
    if (!geometry.valid_cluster(*value))
        return unexpected(corrupt_volume());
    return std::optional<uint32_t>{*value};
}

IoStatus free_chain(FatTable& fat, const Geometry& geometry, uint32_t first, const ChainExtent& measured) {
    uint32_t cluster = first;
    for (uint32_t i = 0; i < measured.length; ++i) {
        IoResult<std::optional<uint32_t>> next = next_cluster(fat, geometry, cluster);
        if (!next)
            return unexpected(next.error());
        if (IoStatus freed = fat.set(cluster, 0); !freed)
            return unexpected(freed.error());
        if (*next)
            cluster = **next;
    }
    return Done{};
}

}  // namespace pc::fat
