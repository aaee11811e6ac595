/*
 * Turns fuzz input into card images and judges the directories on them. An image is the input cut
 * to a bound, then padded with zeros to whole sectors or to the size its boot sector claims. The
 * directory check mounts the volume and descends from the root, giving false when mounting,
 * walking or listing fails. The device wrapper aborts on a non-empty write that starts at sector 0
 * and passes other writes on.
 */
#include "tests/fuzz/fuzz_image.h"

#include <algorithm>
#include <cstdlib>

#include "pc/fat/directory.h"
#include "pc/fat/geometry.h"
#include "pc/fat/path_walk.h"
#include "pc/fat/volume.h"
#include "pc/tools/borrowed_device.h"

namespace fuzz {

std::vector<uint8_t> image_from(std::span<const uint8_t> input, size_t largest) {
    std::vector<uint8_t> image(input.begin(),
                               input.begin() + static_cast<std::ptrdiff_t>(std::min(input.size(), largest)));
    // Rounds up to whole sectors: 700 bytes of input give 1024. Empty input still becomes one
    // sector through the resize below.
    size_t size = (image.size() + 511) / 512 * 512;
    if (image.size() >= 512) {
        if (const auto g = pc::fat::parse_boot_sector(std::span(image).first(512)))
            size = std::max(size, std::min<size_t>(size_t{g->total_sectors} * 512, largest));
    }
    image.resize(std::max<size_t>(size, 512), 0);
    return image;
}

namespace {

bool ends_cleanly(pc::fat::Volume& volume, pc::fat::DirectoryRef directory, int depth) {
    bool clean = true;
    bool ended = false;
    const pc::IoStatus walked =
        pc::fat::walk_directory(volume, directory, [&](uint32_t, std::span<const uint8_t> data) {
            for (size_t slot = 0; slot < data.size(); slot += 32) {
                const auto entry = data.subspan(slot, 32);
                if (ended && std::any_of(entry.begin(), entry.end(), [](uint8_t b) { return b != 0; }))
                    clean = false;
                // Set after the test above, so the marker's own slot may hold other non-zero
                // bytes; only later slots must be all zero.
                ended = ended || entry[0] == 0;
            }
            return clean;
        });
    // An arbitrary image can link a directory back to an ancestor, so the descent stops at depth
    // 8, where a directory's own slots still count.
    if (!walked || !clean || depth == 8)
        return walked.ok() && clean;
    const auto entries = pc::fat::list_directory(volume, directory);
    if (!entries)
        return false;
    // Names starting with a dot are skipped because "." and ".." lead back to the directory itself
    // and its parent.
    for (const pc::fat::FoundEntry& found : *entries)
        if (found.entry.name[0] != '.' && pc::fat::is_subdirectory(found.entry) &&
            !ends_cleanly(volume, pc::fat::DirectoryRef{found.entry.first_cluster()}, depth + 1))
            return false;
    return true;
}

}  // namespace

bool directories_end_cleanly(pc::SectorDevice& device) {
    auto volume = pc::fat::Volume::mount(pc::tools::borrowed_device(device));
    if (!volume)
        return false;
    return ends_cleanly(**volume, pc::fat::root_directory((*volume)->geometry()), 0);
}

pc::SectorStatus GuardedDevice::write(uint64_t first, std::span<const uint8_t> data) {
    if (first == 0 && !data.empty())
        std::abort();
    return inner_.write(first, data);
}

}  // namespace fuzz
