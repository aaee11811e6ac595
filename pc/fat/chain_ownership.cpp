#include "pc/fat/chain_ownership.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "pc/fat/cluster_window.h"
#include "pc/fat/device_status.h"
#include "pc/fat/path_walk.h"

namespace pc::fat {

namespace {

// Marks the clusters of the file's chain that `window` covers; whether there were any.
IoResult<bool> mark_file(Volume& volume, uint32_t first, const ChainExtent& chain, ClusterWindow& window) {
    bool any = false;
    uint32_t cluster = first;
    for (uint32_t i = 0; i < chain.length; ++i) {
        if (window.covers(cluster)) {
            window.mark(cluster);
            any = true;
        }
        if (i + 1 == chain.length)
            break;
        std::optional<uint32_t> next = TRY(next_cluster(volume.fat(), volume.geometry(), cluster));
        if (!next)
            return unexpected(corrupt_volume());
        cluster = *next;
    }
    return any;
}

bool is_dot_entry(const DirEntry& entry) {
    static constexpr FcbName dot{'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    static constexpr FcbName dot_dot{'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    return entry.name == dot || entry.name == dot_dot;
}

// One walk of the tree against the file's clusters in one window.
class TreeWalk {
public:
    TreeWalk(Volume& volume, EntryPlace owner, const ClusterWindow& file, uint32_t budget)
        : volume_(volume), g_(volume.geometry()), owner_(owner), file_(file), budget_(budget) {}

    IoStatus run() {
        std::vector<Position> open;  // the directories being read, the root first
        if (g_.fixed_root()) {
            open.push_back(Position{});
        } else {
            TRY(claim(g_.root_cluster));
            open.push_back(Position{g_.root_cluster});
        }
        while (!open.empty()) {
            std::optional<uint32_t> subdirectory = TRY(next_subdirectory(open.back()));
            if (!subdirectory) {
                open.pop_back();
                continue;
            }
            if (open.size() == deepest_directory)
                return unexpected(damaged_medium());
            open.push_back(Position{*subdirectory});
        }
        return Done{};
    }

private:
    // Where a directory is read next.
    struct Position {
        uint32_t cluster = 0;  // 0: the fixed root
        uint32_t sector = 0;   // within the cluster, or within the fixed root
        uint32_t slot = 0;
    };

    // One cluster of a chain other than the file's.
    IoStatus claim(uint32_t cluster) {
        // More clusters in chains than the volume has: a loop or a cross-link.
        if (budget_ == 0)
            return unexpected(damaged_medium());
        --budget_;
        if (file_.covers(cluster) && file_.marked(cluster))
            return unexpected(damaged_medium());
        return Done{};
    }

    // The next cluster of a chain, claimed; nothing at its end.
    IoResult<std::optional<uint32_t>> follow(uint32_t cluster) {
        uint32_t value = TRY(volume_.fat().get(cluster));
        if (g_.is_end_of_chain(value))
            return std::optional<uint32_t>{};
        if (!g_.valid_cluster(value))
            return unexpected(damaged_medium());
        TRY(claim(value));
        return std::optional<uint32_t>{value};
    }

    IoStatus claim_chain(uint32_t first) {
        if (!g_.valid_cluster(first))
            return unexpected(damaged_medium());
        TRY(claim(first));
        return claim_after(first);
    }

    // The clusters of a chain after `cluster`, which is claimed.
    IoStatus claim_after(uint32_t cluster) {
        for (std::optional<uint32_t> at = cluster; at;)
            at = TRY(follow(*at));
        return Done{};
    }

    // Moves `at` onto a sector of its directory, into the next cluster
    // when need be; false past the directory's last sector.
    IoResult<bool> settle(Position& at) {
        if (at.cluster == 0)
            return at.sector < g_.root_dir_sectors;
        if (at.sector < g_.sectors_per_cluster)
            return true;
        std::optional<uint32_t> next = TRY(follow(at.cluster));
        if (!next)
            return false;
        at = Position{*next};
        return true;
    }

    uint32_t sector_of(const Position& at) const {
        return at.cluster == 0 ? g_.root_dir_sector + at.sector : g_.cluster_sector(at.cluster) + at.sector;
    }

    bool is_owner(uint32_t sector, uint32_t slot) const { return sector == owner_.sector && slot == owner_.slot; }

    // Claims the chains of the files from `at` on, up to the next
    // subdirectory: its first cluster, claimed, with `at` past its entry.
    // Nothing at the directory's end.
    IoResult<std::optional<uint32_t>> next_subdirectory(Position& at) {
        for (;;) {
            bool more = TRY(settle(at));
            if (!more)
                return std::optional<uint32_t>{};
            const uint32_t sector = sector_of(at);
            TRY(volume_.io().read(sector, data_));
            for (; at.slot < dir_entries_per_sector; ++at.slot) {
                DirEntry entry;
                std::memcpy(&entry, data_.data() + at.slot * sizeof entry, sizeof entry);
                const EntryKind kind = classify(entry);
                if (kind == EntryKind::End) {
                    // The clusters after the end mark are the directory's still.
                    if (at.cluster != 0)
                        TRY(claim_after(at.cluster));
                    return std::optional<uint32_t>{};
                }
                if (kind != EntryKind::Live || is_dot_entry(entry) || is_owner(sector, at.slot))
                    continue;
                const uint32_t first = entry.first_cluster();
                if (is_subdirectory(entry)) {
                    if (!g_.valid_cluster(first))
                        return unexpected(damaged_medium());
                    TRY(claim(first));
                    ++at.slot;
                    return std::optional<uint32_t>{first};
                }
                if (first == 0)
                    continue;
                TRY(claim_chain(first));
            }
            at.slot = 0;
            ++at.sector;
        }
    }

    Volume& volume_;
    const Geometry& g_;
    EntryPlace owner_;
    const ClusterWindow& file_;
    uint32_t budget_;  // clusters the other chains may still hold
    std::array<uint8_t, 512> data_{};
};

ClusterWindow window_from(const Geometry& g, uint64_t first, uint32_t window_clusters) {
    return ClusterWindow(static_cast<uint32_t>(first),
                         static_cast<uint32_t>(std::min<uint64_t>(window_clusters, g.last_cluster() + 1 - first)));
}

IoStatus walk_tree_against(Volume& volume, const FoundEntry& file, const ChainExtent& chain,
                           const ClusterWindow& window) {
    return TreeWalk(volume, file.place, window, volume.geometry().cluster_count - chain.length).run();
}

// The windows from `from` on, each marked with the file's clusters first.
IoStatus check_windows_from(Volume& volume, const FoundEntry& file, const ChainExtent& chain,
                            uint32_t window_clusters, uint64_t from) {
    const Geometry& g = volume.geometry();
    for (uint64_t first = from; first <= g.last_cluster(); first += window_clusters) {
        ClusterWindow window = window_from(g, first, window_clusters);
        bool marked = TRY(mark_file(volume, file.entry.first_cluster(), chain, window));
        if (!marked)
            continue;
        TRY(walk_tree_against(volume, file, chain, window));
    }
    return Done{};
}

}  // namespace

IoStatus check_sole_owner(Volume& volume, const FoundEntry& file, const ChainExtent& chain, uint32_t window_clusters) {
    if (chain.length == 0)
        return Done{};
    return check_windows_from(volume, file, chain, window_clusters, 2);
}

IoResult<OwnedChain> OwnedChain::measure(Volume& volume, const FoundEntry& file, uint32_t window_clusters) {
    OwnedChain owned(volume, file, window_clusters, window_from(volume.geometry(), 2, window_clusters));
    ClusterWindow& window = owned.first_window_;
    IoResult<ChainExtent> extent =
        measure_chain(volume.fat(), volume.geometry(), file.entry.first_cluster(), [&](uint32_t cluster) {
            if (window.covers(cluster)) {
                window.mark(cluster);
                owned.in_first_window_ = true;
            }
        });
    if (!extent)
        return unexpected(extent.error());
    owned.extent_ = *extent;
    return owned;
}

IoStatus OwnedChain::check_sole_owner() {
    if (extent_.length == 0)
        return Done{};
    if (in_first_window_)
        TRY(walk_tree_against(*volume_, file_, extent_, first_window_));
    return check_windows_from(*volume_, file_, extent_, window_clusters_, uint64_t{2} + window_clusters_);
}

}  // namespace pc::fat
