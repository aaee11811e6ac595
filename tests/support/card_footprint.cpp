/*
 * Compares a card's image before and after a run region by region, and lists the card's other
 * files for comparison. The comparison decodes the FAT and the root directory from the raw bytes
 * itself; only the boot sector goes through the FAT library. What a run may touch is worked out
 * from the image before the run alone, so nothing the run wrote can widen its own permission. The
 * file listings go through the card tools instead and show the same card as a reader of files
 * would see it.
 */
#include "tests/support/card_footprint.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <regex>
#include <set>
#include <span>

#include "pc/fat/geometry.h"
#include "pc/fat/on_disk.h"

namespace support {

namespace {

using pc::fat::DirEntry;
using pc::fat::Geometry;

// The name as a directory slot stores it: eight characters padded with spaces, then the extension,
// without a dot.
constexpr char data_file_name[] = "DATA    FIL";
constexpr size_t slot_size = sizeof(DirEntry);

std::span<const uint8_t> sector_of(const std::vector<uint8_t>& image, uint64_t sector, uint32_t count = 1) {
    return std::span(image).subspan(sector * 512, count * 512);
}

// Reads as many bytes from `b` as `a` has, so `b` must not be shorter.
bool same(std::span<const uint8_t> a, std::span<const uint8_t> b) { return std::equal(a.begin(), a.end(), b.begin()); }

// A FAT entry read straight from the bytes of one copy.
uint32_t fat_entry(const std::vector<uint8_t>& image, const Geometry& g, uint32_t copy, uint32_t cluster) {
    const uint8_t* fat = image.data() + uint64_t{g.fat_sector(copy, 0)} * 512;
    switch (g.type) {
        case pc::fat::FatType::Fat12: {
            // Two FAT12 entries share three bytes. Cluster 4 reads bytes 6 and 7 and keeps the low
            // 12 bits; cluster 5 reads bytes 7 and 8 and keeps the high 12.
            const uint32_t offset = cluster + cluster / 2;
            const uint32_t pair = fat[offset] | (fat[offset + 1] << 8);
            return (cluster & 1) ? pair >> 4 : pair & 0x0FFF;
        }
        case pc::fat::FatType::Fat16:
            return fat[cluster * 2] | (fat[cluster * 2 + 1] << 8);
        case pc::fat::FatType::Fat32: {
            uint32_t value = 0;
            std::memcpy(&value, fat + cluster * 4, 4);
            // The top four bits of a FAT32 entry are reserved and not part of the cluster number,
            // so a change in them alone does not count as a change of the entry.
            return value & 0x0FFFFFFF;
        }
    }
    return 0;
}

DirEntry slot_entry(std::span<const uint8_t> slot) {
    DirEntry entry;
    std::memcpy(&entry, slot.data(), sizeof entry);
    return entry;
}

bool is_data_file(std::span<const uint8_t> slot) {
    // The attribute bits 08h and 10h mark a volume label and a directory; neither is the data
    // file, even under its name.
    return std::memcmp(slot.data(), data_file_name, 11) == 0 && !(slot[11] & 0x18);
}

// 00h marks a slot that was never used, E5h one whose file was deleted.
bool is_free_slot(std::span<const uint8_t> slot) { return slot[0] == 0x00 || slot[0] == 0xE5; }

// The root directory of the image before the run: its slots, in order,
// as byte offsets into the image, and the clusters that hold them (none
// for a fixed root).
struct RootDirectory {
    std::vector<size_t> slots;
    std::set<uint32_t> clusters;
};

RootDirectory root_directory(const std::vector<uint8_t>& image, const Geometry& g) {
    RootDirectory root;
    auto add_slots = [&](uint64_t first_sector, uint32_t sectors) {
        for (size_t offset = 0; offset < sectors * 512; offset += slot_size)
            root.slots.push_back(first_sector * 512 + offset);
    };
    if (g.fixed_root()) {
        add_slots(g.root_dir_sector, g.root_dir_sectors);
        return root;
    }
    // The walk ends at the first value that is no valid cluster, such as the end mark, or at a
    // cluster seen before, so a chain that loops cannot hang it.
    for (uint32_t cluster = g.root_cluster; g.valid_cluster(cluster) && root.clusters.insert(cluster).second;
         cluster = fat_entry(image, g, 0, cluster))
        add_slots(g.cluster_sector(cluster), g.sectors_per_cluster);
    return root;
}

// The clusters of the data file in the root before the run, followed as
// far as the chain holds together.
std::set<uint32_t> data_file_clusters(const std::vector<uint8_t>& image, const Geometry& g, const RootDirectory& root) {
    std::set<uint32_t> clusters;
    for (const size_t offset : root.slots) {
        const auto slot = std::span(image).subspan(offset, slot_size);
        if (!is_data_file(slot))
            continue;
        // An empty file has first cluster 0 and adds nothing. A failed insert ends the walk on a
        // loop here too.
        uint32_t cluster = slot_entry(slot).first_cluster();
        while (g.valid_cluster(cluster) && clusters.insert(cluster).second) cluster = fat_entry(image, g, 0, cluster);
    }
    return clusters;
}

class Footprint {
public:
    Footprint(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, const Geometry& g)
        : before_(before),
          after_(after),
          g_(g),
          root_(root_directory(before, g)),
          ours_(data_file_clusters(before, g, root_)) {}

    std::vector<std::string> run() {
        reserved_sectors();
        fat_entries();
        root_slots();
        data_clusters();
        beyond_the_volume();
        // Moves the list out, so one object serves for one run.
        return std::move(problems_);
    }

private:
    bool ours(uint32_t cluster) const {
        // Root clusters are never ours, whatever the chains claim. For the rest the first FAT copy
        // before the run decides, also when the second copy is being judged.
        return !root_.clusters.count(cluster) && (fat_entry(before_, g_, 0, cluster) == 0 || ours_.count(cluster));
    }

    void problem(std::string text) { problems_.push_back(std::move(text)); }

    // FAT32's FSInfo may change its free count and its next free cluster
    // (bytes 488 to 495), nothing else.
    void reserved_sectors() {
        for (uint32_t s = 0; s < g_.reserved_sectors; ++s) {
            const auto was = sector_of(before_, s);
            const auto is = sector_of(after_, s);
            // A sector number of 0 means that the volume has no FSInfo; without the second test
            // the boot sector would get the exemption for bytes 488 to 495.
            const bool fs_info = s == g_.fs_info_sector && g_.fs_info_sector != 0;
            if (fs_info ? !(same(was.first(488), is.first(488)) && same(was.subspan(496), is.subspan(496)))
                        : !same(was, is))
                problem("reserved sector " + std::to_string(s) + " changed");
        }
    }

    void fat_entries() {
        // Each copy is compared with its own earlier state, so copies that differ from each other
        // are no problem here. Entries 0 and 1 belong to no cluster and may not change at all.
        for (uint32_t copy = 0; copy < g_.fat_count; ++copy)
            for (uint32_t cluster = 0; cluster <= g_.last_cluster(); ++cluster)
                if (fat_entry(before_, g_, copy, cluster) != fat_entry(after_, g_, copy, cluster) &&
                    !(g_.valid_cluster(cluster) && ours(cluster)))
                    problem("FAT " + std::to_string(copy + 1) + " entry of cluster " + std::to_string(cluster) +
                            " changed");
    }

    void root_slots() {
        for (size_t i = 0; i < root_.slots.size(); ++i) {
            const auto was = std::span(before_).subspan(root_.slots[i], slot_size);
            const auto is = std::span(after_).subspan(root_.slots[i], slot_size);
            // A changed slot must hold the data file now and have held it, or nothing, before.
            // Deleting the data file is thus reported, as is putting it in the slot of another
            // file.
            if (!same(was, is) && !(is_data_file(is) && (is_data_file(was) || is_free_slot(was))))
                problem("root slot " + std::to_string(i) + " changed");
        }
    }

    void data_clusters() {
        for (uint32_t cluster = 2; cluster <= g_.last_cluster(); ++cluster) {
            const uint32_t first = g_.cluster_sector(cluster);
            // Root clusters are left out because root_slots has judged them slot by slot. Clusters
            // of subdirectories are in use and not ours, so they must match byte for byte.
            if (!ours(cluster) && !root_.clusters.count(cluster) &&
                !same(sector_of(before_, first, g_.sectors_per_cluster),
                      sector_of(after_, first, g_.sectors_per_cluster)))
                problem("data of cluster " + std::to_string(cluster) + " changed");
        }
    }

    void beyond_the_volume() {
        // An image may be longer than its volume: one of 80 sectors ends at byte 40960 and what
        // follows must stay. Where the image is shorter, the limit leaves two empty ranges, which
        // are equal.
        const size_t end = uint64_t{g_.total_sectors} * 512;
        if (!std::equal(before_.begin() + static_cast<std::ptrdiff_t>(std::min(end, before_.size())), before_.end(),
                        after_.begin() + static_cast<std::ptrdiff_t>(std::min(end, after_.size()))))
            problem("bytes past the volume changed");
    }

    const std::vector<uint8_t>& before_;
    const std::vector<uint8_t>& after_;
    const Geometry& g_;
    // Must stay declared before ours_, whose initializer reads it: members are initialized in the
    // order of declaration.
    RootDirectory root_;
    std::set<uint32_t> ours_;
    std::vector<std::string> problems_;
};

void collect(pc::tools::MemoryDevice& card, const pc::DosPath& directory, std::vector<KeptFile>& files) {
    auto listed = pc::tools::list_files(card, directory);
    if (!listed) {
        // A directory that cannot be listed leaves a marker entry instead of vanishing, so the
        // list differs from that of a card where it could be read.
        files.push_back(KeptFile{directory, {"<unreadable directory>"}, {}});
        return;
    }
    for (const pc::tools::CardEntry& entry : *listed) {
        pc::DosPath path = directory;
        path.push_back(entry.name);
        // Only the root's DATA.FIL is left out; one in LOGS is a file like the others.
        if (directory.empty() && entry.name == "DATA.FIL")
            continue;
        if (entry.attributes & pc::attribute::Directory) {
            files.push_back(KeptFile{path, entry, {}});
            collect(card, path, files);
            continue;
        }
        auto contents = pc::tools::read_file(card, path);
        files.push_back(KeptFile{path, entry, contents ? *contents : std::vector<uint8_t>{'?'}});
    }
}

}  // namespace

std::vector<std::string> changes_not_ours(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
    // Comes first because the comparisons apply offsets from one image to the other.
    if (before.size() != after.size())
        return {"the image changed its size"};
    const std::optional<Geometry> g = pc::fat::parse_boot_sector(sector_of(before, 0));
    if (!g)
        return {"no FAT volume from sector 0"};
    return Footprint(before, after, *g).run();
}

void PrintTo(const KeptFile& file, std::ostream* out) {
    // Shows the size in the entry beside the number of bytes read, so a chain that is too short
    // stands out in a failure.
    for (const std::string& name : file.path) *out << "\\" << name;
    *out << " (" << file.entry.size << " bytes, attributes " << static_cast<int>(file.entry.attributes) << ", cluster "
         << file.entry.first_cluster << ", " << file.contents.size() << " bytes read)";
}

bool left_by_a_cut(const std::string& problem) {
    // The pattern must fit the whole text and depends on the checker's exact wording. Any
    // complaint about \DATA.FIL passes, one about \LOGS\DATA.FIL does not.
    static const std::regex allowed(
        R"(^[0-9]+ lost clusters$|^FAT copy [0-9]+ differs from the first at sector [0-9]+$|^\\DATA\.FIL: .*|)"
        R"(^FSInfo free count [0-9]+, really [0-9]+$)");
    return std::regex_match(problem, allowed);
}

std::vector<KeptFile> without_salvaged_chains(std::vector<KeptFile> files) {
    static const std::regex salvaged(R"(^FSCK[0-9]{4}\.REC$)");
    // A path of one part lies in the root: FSCK0000.REC there is dropped, the same name in LOGS
    // stays.
    std::erase_if(
        files, [](const KeptFile& file) { return file.path.size() == 1 && std::regex_match(file.path[0], salvaged); });
    return files;
}

std::optional<uint32_t> data_file_size(pc::tools::MemoryDevice& card) {
    const auto listed = pc::tools::list_files(card);
    // A root that cannot be listed gives the same answer as one without the file.
    if (!listed)
        return std::nullopt;
    for (const pc::tools::CardEntry& entry : *listed)
        if (entry.name == "DATA.FIL")
            return entry.size;
    return std::nullopt;
}

std::vector<KeptFile> files_not_ours(pc::tools::MemoryDevice& card) {
    std::vector<KeptFile> files;
    collect(card, {}, files);
    return files;
}

}  // namespace support
