#pragma once
// What a medium holds where no FAT volume is: told from the signatures in
// its first sectors, for the notice that says the card is not formatted.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace pc::host {

// The first sectors that are looked at: enough for the superblock of
// ext2/3/4, the last signature (at byte 1024).
inline constexpr size_t contents_sectors = 4;

// A phrase for a notice, such as "an ext4 file system" or "only zeros, as
// on a card never formatted", from the first bytes of the medium (all of
// them when it is shorter than contents_sectors sectors).
std::string medium_contents(std::span<const uint8_t> start);

}  // namespace pc::host
