#pragma once
// What a run of either program may change on a card, and what it did
// change outside that: the data file's directory slot in the root, and the
// FAT entries and data of clusters that were free or the data file's
// before the run, and FAT32's count of free clusters. Every other byte of
// the image stays as it was, whatever fault struck.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "pc/tools/card_files.h"
#include "pc/tools/memory_device.h"

namespace support {

// Descriptions of the changes from `before` to `after` that are not the
// data file's; empty when there are none.
std::vector<std::string> changes_not_ours(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after);

// Whether a consistency-check problem (pc/tools/check.h) is one a cut may
// leave and a checker repairs: clusters that nothing claims, FAT copies
// that differ, the data file's size or chain out of step, FAT32's count of
// free clusters out of date.
bool left_by_a_cut(const std::string& problem);

// A file that is not ours, as the card shows it: entry and contents.
struct KeptFile {
    pc::DosPath path;
    pc::tools::CardEntry entry;
    std::vector<uint8_t> contents;
    bool operator==(const KeptFile&) const = default;
};

void PrintTo(const KeptFile& file, std::ostream* out);

// The size of DATA.FIL in the root, when it is there.
std::optional<uint32_t> data_file_size(pc::tools::MemoryDevice& card);

// Every file and directory on the card except the data file in the root.
std::vector<KeptFile> files_not_ours(pc::tools::MemoryDevice& card);

// `files` without the FSCKnnnn.REC files in the root in which fsck.fat -a
// keeps chains that no file claims. On a card that changes_not_ours finds
// clean they hold only clusters that were free or the data file's.
std::vector<KeptFile> without_salvaged_chains(std::vector<KeptFile> files);

}  // namespace support
