#include "pc/host/card_notices.h"

#include "pc/fat/geometry.h"

namespace pc::host {

namespace {

constexpr uint32_t most_sectors_per_cluster = 128;

// The count at another cluster size, taken as the data sectors stay: a
// margin of a fiftieth keeps the FAT's own growth or shrinking inside it.
bool fits(const ClusterCountMismatch& mismatch, uint32_t sectors_per_cluster) {
    const uint64_t clusters = mismatch.clusters * mismatch.sectors_per_cluster / sectors_per_cluster;
    return clusters >= mismatch.fewest() + mismatch.fewest() / 50 && clusters <= mismatch.most() - mismatch.most() / 50;
}

}  // namespace

std::optional<uint32_t> fitting_sectors_per_cluster(const ClusterCountMismatch& mismatch) {
    if (mismatch.too_few()) {
        for (uint32_t fewer = mismatch.sectors_per_cluster / 2; fewer >= 1; fewer /= 2)
            if (fits(mismatch, fewer))
                return fewer;
        return std::nullopt;
    }
    for (uint32_t more = mismatch.sectors_per_cluster * 2; more <= most_sectors_per_cluster; more *= 2)
        if (fits(mismatch, more))
            return more;
    return std::nullopt;
}

int fitting_bits(const ClusterCountMismatch& mismatch) {
    switch (fat::fat_type_for_cluster_count(mismatch.clusters)) {
    case fat::FatType::Fat12: return 12;
    case fat::FatType::Fat16: return 16;
    case fat::FatType::Fat32: return 32;
    }
    return 32;
}

}  // namespace pc::host
