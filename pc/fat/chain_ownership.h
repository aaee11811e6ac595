#pragma once
// Whether a file's clusters are its own. Before the engine frees a file's
// chain or writes into it, it walks the whole directory tree, the FAT32
// root's chain included, and every chain in it. When another entry shares
// a cluster with the file, freeing or overwriting the file would destroy
// that entry's data: the card is a damaged medium and nothing is written.
//
// Hostile trees stay bounded: every chain of the tree must be whole (no
// link out of the volume, into a free or bad cluster), the chains together
// cannot hold more clusters than the volume has (which ends every loop),
// and a tree deeper than deepest_directory is taken for a loop of
// directories. All of that is a damaged medium too. A directory's clusters
// after its end mark are its own still.
//
// The walk costs one FAT lookup per cluster in use and one read per
// directory sector. Its memory is a bitmap of the file's clusters, one
// window of the volume's clusters at a time, and one small record per
// directory level; a volume with more clusters than one window walks the
// tree once for each window that holds clusters of the file.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "pc/fat/cluster_chain.h"
#include "pc/fat/cluster_window.h"
#include "pc/fat/directory.h"
#include "pc/fat/volume.h"

namespace pc::fat {

inline constexpr uint32_t default_window_clusters = uint32_t{1} << 23;  // a bitmap of 1 MiB
inline constexpr size_t deepest_directory = 1024;

// Done when no entry but `file` has a cluster of `chain`, its measured chain.
IoStatus check_sole_owner(Volume& volume, const FoundEntry& file, const ChainExtent& chain,
                          uint32_t window_clusters = default_window_clusters);

// A file's chain measured in one walk that also marks the file's clusters
// in the volume's first window, so that a file about to be changed has its
// chain walked once on a volume of one window.
class OwnedChain {
public:
    static IoResult<OwnedChain> measure(Volume& volume, const FoundEntry& file,
                                        uint32_t window_clusters = default_window_clusters);

    const ChainExtent& extent() const { return extent_; }
    // Done when no entry but the file has a cluster of its chain.
    IoStatus check_sole_owner();

private:
    OwnedChain(Volume& volume, const FoundEntry& file, uint32_t window_clusters, ClusterWindow first_window)
        : volume_(&volume), file_(file), window_clusters_(window_clusters), first_window_(std::move(first_window)) {}

    Volume* volume_;
    FoundEntry file_;
    uint32_t window_clusters_;
    ClusterWindow first_window_;
    ChainExtent extent_;
    bool in_first_window_ = false;
};

}  // namespace pc::fat
