#pragma once
// A card image in memory, for tests that damage it on purpose as a broken
// system or a hostile hand would: its directory entries and the FAT
// entries of any FAT type, changed in place in every FAT copy.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/fat/geometry.h"

namespace e2e {

struct FatImage {
    std::vector<uint8_t> bytes;
    size_t volume = 0;  // the byte where the volume's boot sector is
    pc::fat::Geometry g;

    // The image at `path` whose volume starts `volume` bytes in.
    static FatImage of(const std::string& path, size_t volume = 0);

    // The byte where the first entry named `fcb_name` ("DATA    FIL") is:
    // the fixed root first, then the data area (subdirectories and the
    // FAT32 root); 0 when there is none.
    size_t slot_of(const char* fcb_name) const;
    uint32_t first_cluster(const char* fcb_name) const;
    void set_first_cluster(const char* fcb_name, uint32_t cluster);

    uint32_t fat(uint32_t cluster) const;  // of the first copy
    void set_fat(uint32_t cluster, uint32_t value);
    // The clusters of the chain from `first`, up to its end mark.
    std::vector<uint32_t> chain(uint32_t first) const;

    void set_u16(size_t at, uint16_t value);
    void set_u32(size_t at, uint32_t value);
};

}  // namespace e2e
