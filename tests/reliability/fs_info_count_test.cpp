// FAT32's count of free clusters, wrong or invalid before a run: after a
// run that ends with 0 it is right, or "unknown", and fsck.fat -n finds
// nothing. Before, HARDPREP left every wrong or invalid count as wrong as
// it found it (0xFFFFFFFE as it was).

#include <gtest/gtest.h>

#include <cstring>

#include "pc/fat/geometry.h"
#include "pc/fat/on_disk.h"
#include "pc/tools/card_files.h"
#include "pc/tools/memory_device.h"
#include "tests/reliability/card_run.h"
#include "tests/reliability/outcome_check.h"
#include "tests/reliability/sweep_cards.h"

namespace reliability {
namespace {

// The count is a function because most of the wrong values depend on the card's own size and free
// space. A lambda without captures converts to this plain pointer.
struct StartingCount {
    const char* what;
    uint32_t (*count)(const pc::tools::CardSpace& space);
};

// On a volume of 1000 clusters with 900 free, the rows give 0xFFFFFFFE, 1001, 0, 899, 925 and the
// "unknown" mark. "One too few" needs at least one free cluster, or the unsigned subtraction would
// wrap.
const StartingCount starting_counts[] = {
    {"0xFFFFFFFE", [](const pc::tools::CardSpace&) { return 0xFFFFFFFEu; }},
    {"one more than the volume has clusters", [](const pc::tools::CardSpace& space) { return space.clusters + 1; }},
    {"0, full", [](const pc::tools::CardSpace&) { return 0u; }},
    {"one too few", [](const pc::tools::CardSpace& space) { return space.free_clusters - 1; }},
    {"25 too many", [](const pc::tools::CardSpace& space) { return space.free_clusters + 25; }},
    {"unknown", [](const pc::tools::CardSpace&) { return pc::fat::fs_info_unknown; }},
};

// 0 stands for a boot sector that does not parse. The image must hold at least 512 bytes for
// `first`.
uint32_t fs_info_sector(const std::vector<uint8_t>& image) {
    const std::optional<pc::fat::Geometry> g = pc::fat::parse_boot_sector(std::span(image).first(512));
    return g ? g->fs_info_sector : 0;
}

// The sector number times 512 is the byte offset, so sector 1 starts at 512. Copying the bytes out
// avoids a cast to a struct at an address that may not be aligned for it.
pc::fat::FsInfo fs_info_of(const std::vector<uint8_t>& image) {
    pc::fat::FsInfo info;
    std::memcpy(&info, image.data() + fs_info_sector(image) * 512, sizeof info);
    return info;
}

uint32_t recorded_free_count(const std::vector<uint8_t>& image) { return fs_info_of(image).free_count.get(); }

// Reads the whole structure, changes one field and writes it back, so the signatures and the other
// fields stay as they were.
void record_free_count(std::vector<uint8_t>& image, uint32_t count) {
    pc::fat::FsInfo info = fs_info_of(image);
    info.free_count.set(count);
    std::memcpy(image.data() + fs_info_sector(image) * 512, &info, sizeof info);
}

TEST(FsInfoFreeCount, ARunThatEndsWithZeroLeavesItRightOrUnknownWhateverItWasBefore) {
    for (const Program program : {Program::Sramprep, Program::Hardprep}) {
        for (SweepCard card : small_fill_cards(pc::fat::FatType::Fat32)) {
            pc::tools::MemoryDevice laid_out(card.image);
            const auto space = pc::tools::card_space(laid_out);
            ASSERT_TRUE(space.ok());
            // Sector 0 is the boot sector, and record_free_count would write over it.
            ASSERT_NE(fs_info_sector(card.image), 0u);
            FsckBatch fsck(card);
            for (const StartingCount& start : starting_counts) {
                const std::string context =
                    std::string(program_name(program)) + ", " + card.name + ", a count of " + start.what + " before";
                SCOPED_TRACE(context);
                std::vector<uint8_t> image = card.image;
                // Forged in a copy, so each starting count begins from the same card.
                record_free_count(image, start.count(*space));

                const CardRun run = run_on_card(program, image, Faults{});
                EXPECT_EQ(run.status, 0);
                pc::tools::MemoryDevice after(run.image);
                const auto free = pc::tools::card_space(after);
                ASSERT_TRUE(free.ok());
                const uint32_t recorded = recorded_free_count(run.image);
                // "Unknown" is as good as the right number, since it makes the next host count for
                // itself.
                EXPECT_TRUE(recorded == free->free_clusters || recorded == pc::fat::fs_info_unknown) << recorded;
                fsck.add(run.image, FsckVerdict::Clean, context);
            }
            fsck.check();
        }
    }
}

}  // namespace
}  // namespace reliability
