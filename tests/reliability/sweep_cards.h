#pragma once
// The cards the fault sweep runs on: small FAT12 volumes holding files that
// are not ours (in the root and in a subdirectory, read-only and hidden
// among them), with and without an old "DATA.FIL".

#include <cstdint>
#include <string>
#include <vector>

#include "pc/fat/geometry.h"

namespace reliability {

struct SweepCard {
    std::string name;
    std::vector<uint8_t> image;
};

// 40 KiB, 512-byte clusters: a fill of about sixty blocks. With an old
// DATA.FIL whose chain runs between other files, and without one.
std::vector<SweepCard> small_cards();

// The same files on the smallest FAT16 (2 MiB) or FAT32 (33 MiB) volume of
// 512-byte clusters, and a file of zeros that leaves room for about sixty
// blocks: a fill as short as on the small card, over a FAT of 16 or 512
// sectors. FAT12 gives the small cards.
std::vector<SweepCard> small_fill_cards(pc::fat::FatType type);

// 220 KiB, a FAT of two sectors with a cluster entry across their border.
// The old DATA.FIL comes first in the root and its chain runs backwards
// through that cluster to one below the other files, so that a FAT written
// only up to the border would send the old chain into another file.
SweepCard card_with_a_chain_across_fat_sectors();

}  // namespace reliability
