/*
 * Keeps one bit per cluster, counted from the window's first cluster, in 64-bit words rounded up.
 */
#include "pc/fat/cluster_window.h"

namespace pc::fat {

ClusterWindow::ClusterWindow(uint32_t first, uint32_t count)
    : first_(first), count_(count), bits_((uint64_t{count} + 63) / 64, 0) {}

void ClusterWindow::mark(uint32_t cluster) {
    // With first_ 100, cluster 170 is bit 70: word 1, bit 6.
    const uint32_t bit = cluster - first_;
    bits_[bit / 64] |= uint64_t{1} << (bit % 64);
}

bool ClusterWindow::marked(uint32_t cluster) const {
    const uint32_t bit = cluster - first_;
    return (bits_[bit / 64] >> (bit % 64)) & 1;
}

}  // namespace pc::fat
