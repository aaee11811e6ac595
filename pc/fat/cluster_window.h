#pragma once
// A bitmap over a range of cluster numbers: which clusters of that range a
// walk has marked, in one bit each, so that its memory is bounded by the
// range and not by the volume.

#include <cstdint>
#include <vector>

namespace pc::fat {

class ClusterWindow {
public:
    ClusterWindow(uint32_t first, uint32_t count);

    uint32_t first() const { return first_; }
    uint32_t count() const { return count_; }
    bool covers(uint32_t cluster) const { return cluster >= first_ && cluster - first_ < count_; }
    // Only for clusters the window covers.
    void mark(uint32_t cluster);
    bool marked(uint32_t cluster) const;

private:
    uint32_t first_;
    uint32_t count_;
    std::vector<uint64_t> bits_;
};

}  // namespace pc::fat
