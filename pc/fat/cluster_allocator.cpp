/*
 * Finds free clusters by scanning the FAT forward from a hint, then wrapping to the part below
 * where the scanning began. A cluster from find_free is still free until take writes it into the
 * FAT and moves the hint past it; released reopens the range below the hint.
 */
#include "pc/fat/cluster_allocator.h"

#include <algorithm>

namespace pc::fat {

ClusterAllocator::ClusterAllocator(FatTable& fat, const Geometry& geometry, uint32_t hint)
    : fat_(fat), geometry_(geometry), hint_(geometry.valid_cluster(hint) ? hint : 2), taken_from_(hint_) {}

IoResult<std::optional<uint32_t>> ClusterAllocator::search(uint32_t from, uint32_t to) {
    for (uint32_t cluster = from; cluster <= to; ++cluster) {
        uint32_t value = TRY(fat_.get(cluster));
        if (value == 0)
            return std::optional<uint32_t>{cluster};
    }
    return std::optional<uint32_t>{};
}

IoResult<std::optional<uint32_t>> ClusterAllocator::find_free() {
    if (known_full_)
        return std::optional<uint32_t>{};
    IoResult<std::optional<uint32_t>> found = search(hint_, geometry_.last_cluster());
    if (found && !*found && taken_from_ > 2) {
        // With clusters 2 to 100 and a start at 50, this searches 2 to 49; a hit at 10 proves 2 to
        // 9 taken, so the known range now starts at 2.
        found = search(2, taken_from_ - 1);
        if (found && *found)
            taken_from_ = 2;
    }
    if (!found)
        return found;
    if (!*found) {
        known_full_ = true;
        free_count_ = 0;
        return found;
    }
    // Every cluster between the hint and this one is taken.
    hint_ = **found;
    return found;
}

IoStatus ClusterAllocator::take(uint32_t cluster, uint32_t previous) {
    // The end mark goes in first, so previous never links to a cluster still marked free.
    TRY(fat_.set(cluster, geometry_.end_of_chain_mark()));
    if (previous != 0) {
        if (IoStatus linked = fat_.set(previous, cluster); !linked) {
            if (!fat_.set(cluster, 0))  // not left half-linked
                forget_free_count();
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
    // The freed clusters may lie below the hint, so nothing there counts as taken any more.
    taken_from_ = hint_;
    if (free_count_)
        *free_count_ = std::min(*free_count_ + clusters, geometry_.cluster_count);
}

IoResult<uint32_t> ClusterAllocator::count_free() {
    const uint32_t free = TRY(fat_.count_free());
    free_count_ = free;
    return free;
}

}  // namespace pc::fat
