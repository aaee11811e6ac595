/*
 * Finds free FAT entries and turns them into chain links. find_free reserves nothing: asked twice
 * in a row it gives the same cluster, and only take moves the hint past it. Freed clusters have to
 * be reported through released, or a volume once found full stays full.
 */
#include "pc/fat/cluster_allocator.h"

#include <algorithm>

namespace pc::fat {

ClusterAllocator::ClusterAllocator(FatTable& fat, const Geometry& geometry, uint32_t hint,
                                   std::optional<uint32_t> free_count)
    : fat_(fat),
      geometry_(geometry),
      hint_(geometry.valid_cluster(hint) ? hint : 2),
      taken_from_(hint_),
      free_count_(free_count) {
    if (free_count_ && *free_count_ > geometry.cluster_count)
        free_count_.reset();
}

IoResult<std::optional<uint32_t>> ClusterAllocator::search(uint32_t from, uint32_t to) {
    for (uint32_t cluster = from; cluster <= to; ++cluster) {
        uint32_t value = TRY(fat_.get(cluster));
        if (value == 0)
            return std::optional<uint32_t>{cluster};
    }
    return std::optional<uint32_t>{};
}

// FSInfo's count only advises (another system may have left it stale): a
// count of 0 does not spare the search, and a search that proves it wrong
// drops it.
IoResult<std::optional<uint32_t>> ClusterAllocator::find_free() {
    if (known_full_)
        return std::optional<uint32_t>{};
    IoResult<std::optional<uint32_t>> found = search(hint_, geometry_.last_cluster());
    // A search that began at 10 and ran off the end leaves taken_from_ at 10, so only clusters 2
    // to 9 are still unread.
    if (found && !*found && taken_from_ > 2) {
        found = search(2, taken_from_ - 1);
        if (found && *found)
            taken_from_ = 2;
    }
    if (!found)
        return found;
    if (!*found) {
        known_full_ = true;
        if (free_count_)
            free_count_ = 0;
        return found;
    }
    if (free_count_ == 0u)
        free_count_.reset();
    // Every cluster between the hint and this one is taken.
    hint_ = **found;
    return found;
}

IoStatus ClusterAllocator::take(uint32_t cluster, uint32_t previous) {
    // The new end is marked before the old end points at it, so the chain does not lead to a free
    // cluster.
    TRY(fat_.set(cluster, geometry_.end_of_chain_mark()));
    if (previous != 0) {
        if (IoStatus linked = fat_.set(previous, cluster); !linked) {
            (void)fat_.set(cluster, 0);  // not left half-linked
            return linked;
        }
    }
    if (cluster != hint_)
        taken_from_ = cluster + 1;
    hint_ = cluster + 1;
    if (free_count_ && *free_count_ > 0)
        --*free_count_;
    return Done{};
}

void ClusterAllocator::released(uint32_t clusters) {
    if (clusters == 0)
        return;
    known_full_ = false;
    // A freed cluster may lie anywhere before the hint, so the next wrap has to search up to hint_
    // - 1 again.
    taken_from_ = hint_;
    if (free_count_)
        *free_count_ = std::min(*free_count_ + clusters, geometry_.cluster_count);
}

}  // namespace pc::fat
