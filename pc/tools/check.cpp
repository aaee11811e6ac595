/*
 * Checks the structure of a FAT volume and returns its problems as lines of text, an empty list
 * when it found none. The Checker compares the FAT copies, then walks the tree from the root,
 * claiming the clusters it meets in used_, and last scans the FAT for clusters in use that nothing
 * claimed. The order matters, as the scan relies on the marks of the walk. A broken chain is
 * reported and followed no further, so its remaining clusters can turn up again as lost.
 */
#include "pc/tools/check.h"

#include <array>
#include <memory>

#include "pc/fat/directory.h"
#include "pc/fat/path_walk.h"
#include "pc/fat/volume.h"
#include "pc/tools/borrowed_device.h"

namespace pc::tools {

namespace {

constexpr size_t deepest_directory = 64;

std::string describe(const IoError& error) {
    return error.is_device() ? "device error " + std::to_string(static_cast<unsigned>(error.device))
                             : "DOS error " + std::to_string(static_cast<unsigned>(error.code));
}

class Checker {
public:
    explicit Checker(fat::Volume& volume)
        : volume_(volume), geometry_(volume.geometry()), used_(geometry_.last_cluster() + 1, false) {}

    std::vector<std::string> run() {
        compare_fat_copies();
        const fat::DirectoryRef root = root_directory(geometry_);
        // A first cluster of 0 means a root in its fixed area, as on FAT12 and FAT16, with no
        // chain to claim. On FAT32 the root's chain is claimed first, and a broken one stops the
        // walk of the tree.
        if (root.first_cluster == 0 || mark_chain("\\", root.first_cluster))
            check_directory("\\", root, 0);
        count_unreferenced();
        return std::move(problems_);
    }

private:
    void problem(std::string text) { problems_.push_back(std::move(text)); }

    void compare_fat_copies() {
        std::array<uint8_t, 512> first{};
        std::array<uint8_t, 512> other{};
        for (uint32_t copy = 1; copy < geometry_.fat_count; ++copy) {
            for (uint32_t index = 0; index < geometry_.fat_sectors; ++index) {
                if (!volume_.io().read(geometry_.fat_sector(0, index), first) ||
                    !volume_.io().read(geometry_.fat_sector(copy, index), other)) {
                    problem("FAT sector " + std::to_string(index) + " cannot be read");
                    return;
                }
                if (first != other) {
                    problem("FAT copy " + std::to_string(copy + 1) + " differs from the first at sector " +
                            std::to_string(index));
                    // One report per copy is enough; the next copy is still compared.
                    break;
                }
            }
        }
    }

    // Claims the chain of `name` for it; the number of clusters, or nothing
    // when the chain is broken.
    std::optional<uint32_t> walk_chain(const std::string& name, uint32_t first) {
        // A cluster is marked before its link is followed, so a loop ends too: 5, 6, 5 finds 5
        // already used and reports a cross-link. A first cluster of 0 means no chain and gives
        // length 0.
        uint32_t length = 0;
        uint32_t cluster = first;
        while (cluster != 0) {
            if (!geometry_.valid_cluster(cluster)) {
                problem(name + ": chain leaves the volume at " + std::to_string(cluster));
                return std::nullopt;
            }
            if (used_[cluster]) {
                problem(name + ": cross-linked at cluster " + std::to_string(cluster));
                return std::nullopt;
            }
            used_[cluster] = true;
            ++length;
            IoResult<uint32_t> value = volume_.fat().get(cluster);
            if (!value) {
                problem(name + ": FAT unreadable: " + describe(value.error()));
                return std::nullopt;
            }
            // Tested before the link is followed, as an end mark is no valid cluster number and
            // would be reported as leaving the volume.
            if (geometry_.is_end_of_chain(*value))
                break;
            if (*value == 0) {
                problem(name + ": chain runs into the free cluster after " + std::to_string(cluster));
                return std::nullopt;
            }
            cluster = *value;
        }
        return length;
    }

    bool mark_chain(const std::string& name, uint32_t first) { return walk_chain(name, first).has_value(); }

    void check_entry(const std::string& path, const fat::DirEntry& entry, size_t depth) {
        const std::optional<uint32_t> length = walk_chain(path, entry.first_cluster());
        if (!length)
            return;
        if (fat::is_subdirectory(entry)) {
            if (entry.file_size.get() != 0)
                problem(path + ": directory with a size");
            if (*length == 0)
                problem(path + ": directory without a cluster");
            else
                check_directory(path + "\\", fat::DirectoryRef{entry.first_cluster()}, depth + 1);
            return;
        }
        // Rounds up: 5000 bytes in 4096-byte clusters give (5000 + 4095) / 4096 = 2, and an empty
        // file gives 0, matching a chain of length 0. The sum is 64-bit because a size near 4 GiB
        // would wrap in 32.
        const uint64_t needed = (uint64_t{entry.file_size.get()} + geometry_.cluster_bytes() - 1) /
                                geometry_.cluster_bytes();
        if (needed != *length)
            problem(path + ": size " + std::to_string(entry.file_size.get()) + " needs " + std::to_string(needed) +
                    " clusters, the chain has " + std::to_string(*length));
    }

    void check_directory(const std::string& path, fat::DirectoryRef directory, size_t depth) {
        // Bounds the recursion between check_entry and check_directory; the root has depth 0, so
        // directories down to depth 64 are still listed.
        if (depth > deepest_directory) {
            problem(path + ": directories nested too deep");
            return;
        }
        IoResult<std::vector<fat::FoundEntry>> entries = fat::list_directory(volume_, directory);
        if (!entries) {
            problem(path + ": directory unreadable: " + describe(entries.error()));
            return;
        }
        for (const fat::FoundEntry& found : *entries) {
            const fat::DirEntry& entry = found.entry;
            if (entry.name[0] == '.' || (entry.attributes & attribute::VolumeLabel))
                continue;
            check_entry(path + fat::entry_name(entry), entry, depth);
        }
    }

    void count_unreferenced() {
        // The bad-cluster mark lies just below the end marks: a mask of 0xFFF gives 0xFF8 - 1 =
        // 0xFF7. Such clusters count as neither free nor lost.
        const uint32_t bad = (geometry_.entry_mask() & ~7u) - 1;
        uint32_t lost = 0;
        uint32_t free = 0;
        for (uint32_t cluster = 2; cluster <= geometry_.last_cluster(); ++cluster) {
            IoResult<uint32_t> value = volume_.fat().get(cluster);
            if (!value) {
                problem("FAT unreadable: " + describe(value.error()));
                return;
            }
            if (*value == 0)
                ++free;
            else if (*value != bad && !used_[cluster])
                ++lost;
        }
        if (lost != 0)
            problem(std::to_string(lost) + " lost clusters");
        const fat::Volume::FsInfoState& fs_info = volume_.fs_info();
        // The stored count may be marked unknown, which is no error, so it is compared just when
        // it holds a number.
        if (fs_info.present && fs_info.free_count != fat::fs_info_unknown && fs_info.free_count != free)
            problem("FSInfo free count " + std::to_string(fs_info.free_count) + ", really " + std::to_string(free));
    }

    fat::Volume& volume_;
    // Declared before used_, whose size is taken from it; members are initialised in this order.
    const fat::Geometry& geometry_;
    // Indexed directly by cluster number, so it holds last_cluster + 1 entries.
    std::vector<bool> used_;
    std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> check_volume(SectorDevice& device) {
    IoResult<std::shared_ptr<fat::Volume>> volume = fat::Volume::mount(borrowed_device(device));
    if (!volume)
        return {"cannot mount: " + describe(volume.error())};
    return Checker(**volume).run();
}

}  // namespace pc::tools
