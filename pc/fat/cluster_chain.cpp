#include "pc/fat/cluster_chain.h"

namespace pc::fat {

IoResult<std::optional<uint32_t>> next_cluster(FatTable& fat, const Geometry& geometry, uint32_t cluster) {
    IoResult<uint32_t> next = link_after(fat, geometry, cluster);
    if (!next)
        return unexpected(next.error());
    return *next == 0 ? std::optional<uint32_t>{} : std::optional<uint32_t>{*next};
}

IoStatus free_chain(FatTable& fat, const Geometry& geometry, uint32_t first, const ChainExtent& measured) {
    if (measured.contiguous) {
        for (uint32_t i = 0; i < measured.length; ++i) {
            if (IoStatus freed = fat.set(first + i, 0); !freed)
                return freed;
        }
        return Done{};
    }
    uint32_t cluster = first;
    for (uint32_t i = 0; i < measured.length; ++i) {
        IoResult<uint32_t> next = link_after(fat, geometry, cluster);
        if (!next)
            return unexpected(next.error());
        if (IoStatus freed = fat.set(cluster, 0); !freed)
            return unexpected(freed.error());
        if (*next != 0)
            cluster = *next;
    }
    return Done{};
}

}  // namespace pc::fat
