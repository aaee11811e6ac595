/*
 * Builds in-memory cards and wraps the card tools in short calls that tests use to prepare and
 * inspect them. The helpers work directly on the device, so a test can keep the pointer from
 * fresh, run a program on the card and then look at the same medium.
 */
#pragma once
// Cards for the program scenarios: small FAT volumes in memory, files put
// on them before a run and read back after it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pc/tools/card_files.h"
#include "pc/tools/format.h"
#include "pc/tools/memory_device.h"

namespace cards {

// Shared ownership lets a test hold the card while a simulated PC uses it, and lets one card serve
// several runs.
inline std::shared_ptr<pc::tools::MemoryDevice> fresh(uint64_t bytes = 64 * 1024, uint32_t sectors_per_cluster = 1) {
    pc::tools::FormatOptions options;
    options.bytes = bytes;
    options.sectors_per_cluster = sectors_per_cluster;
    std::unique_ptr<pc::tools::MemoryDevice> card = pc::tools::make_card(options);
    EXPECT_TRUE(card) << "no volume for " << bytes << " bytes";
    return std::shared_ptr<pc::tools::MemoryDevice>(std::move(card));
}

inline std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

inline void put(pc::tools::MemoryDevice& card, const pc::DosPath& path, const std::string& contents,
                uint8_t attributes = 0) {
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(pc::tools::add_file(card, path, bytes_of(contents), attributes).ok());
}

inline uint32_t free_clusters(pc::tools::MemoryDevice& card) {
    const auto space = pc::tools::card_space(card);
    EXPECT_TRUE(space.ok());
    return space ? space->free_clusters : 0;
}

// Takes up the card's free space with FILLER.BIN, all but `left` clusters.
inline void fill_leaving(pc::tools::MemoryDevice& card, uint32_t left) {
    const auto space = pc::tools::card_space(card);
    ASSERT_TRUE(space.ok());
    ASSERT_GE(space->free_clusters, left);
    // The size_t conversion widens the product before it is formed. With 10 free clusters of 512
    // bytes and left at 3, the filler is 7 * 512 = 3584 bytes.
    const std::vector<uint8_t> filler(size_t{space->free_clusters - left} * space->cluster_bytes, 'f');
    ASSERT_TRUE(pc::tools::add_file(card, {"FILLER.BIN"}, filler).ok());
    ASSERT_EQ(free_clusters(card), left);
}

inline std::optional<pc::tools::CardEntry> entry(pc::tools::MemoryDevice& card, const std::string& name,
                                                 const pc::DosPath& directory = {}) {
    // A listing that fails and a name that is not listed both give nullopt. The comparison is
    // exact, including case.
    auto listed = pc::tools::list_files(card, directory);
    if (!listed)
        return std::nullopt;
    for (const auto& e : *listed)
        if (e.name == name)
            return e;
    return std::nullopt;
}

inline std::string contents(pc::tools::MemoryDevice& card, const pc::DosPath& path) {
    auto read = pc::tools::read_file(card, path);
    // An empty file gives an empty string and a failed read gives the marker, so a comparison can
    // tell them apart.
    return read ? std::string(read->begin(), read->end()) : std::string("<unreadable>");
}

}  // namespace cards
