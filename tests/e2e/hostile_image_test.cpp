// The built programs on damaged and hostile FAT images made from mkfs.fat
// images: chains that loop or leave the volume, sizes that do not fit,
// boot sectors that describe no usable volume, a full root directory,
// partition tables that point nowhere, damage in files that are not ours
// (which the programs meet when they check that DATA.FIL's clusters are its
// own). Each run ends with the failure the rules give or a media error (or
// does its job where the damage is not in its way), never a crash or a hang;
// a failed run writes nothing, a good one nothing but the data file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <regex>

#include "pc/fat/on_disk.h"
#include "tests/e2e/fat_image.h"
#include "tests/support/card_footprint.h"
#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/concat.h"
#include "tests/support/host_file.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace {

using Image = e2e::FatImage;

constexpr char data_fil[] = "DATA    FIL";
constexpr char config_txt[] = "CONFIG  TXT";

struct Damage {
    const char* name;
    std::function<void(Image&)> apply;
    uint8_t failure;                 // 0: the run does its job
    bool partitioned = false;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// BIOS parameter block offsets.
constexpr size_t bytes_per_sector = 11, sectors_per_cluster = 13, reserved = 14, fat_count = 16,
                 root_entries = 17, total_16 = 19, fat_size_16 = 22;

const Damage damages[] = {
    {"ChainLoop", [](Image& i) { uint32_t f = i.first_cluster(data_fil); i.set_fat(f + 2, f); }, 57},
    {"ChainLoopsOnItself", [](Image& i) { uint32_t f = i.first_cluster(data_fil); i.set_fat(f + 1, f + 1); }, 57},
    {"ChainLeavesTheVolume", [](Image& i) { i.set_fat(i.first_cluster(data_fil) + 1, 0xF00); }, 57},
    {"ChainRunsIntoAFreeCluster", [](Image& i) { i.set_fat(i.first_cluster(data_fil) + 1, 0); }, 57},
    {"ChainRunsIntoABadCluster", [](Image& i) { i.set_fat(i.first_cluster(data_fil) + 1, 0xFF7); }, 57},
    {"FirstClusterOutOfRange", [](Image& i) { i.set_u16(i.slot_of(data_fil) + 26, 4000); }, 57},
    {"FirstClusterOne", [](Image& i) { i.set_u16(i.slot_of(data_fil) + 26, 1); }, 57},
    {"SizeLargerThanItsChain", [](Image& i) { i.set_u32(i.slot_of(data_fil) + 28, 0xFFFFFFFF); }, 57},
    {"SizeWithoutAChain", [](Image& i) { i.set_u16(i.slot_of(data_fil) + 26, 0); }, 57},
    {"ZeroSizedFat", [](Image& i) { i.set_u16(fat_size_16, 0); }, 72},
    {"FatTooSmallForTheClusters", [](Image& i) { i.set_u16(fat_size_16, 1); }, 72},
    {"ZeroSectorsPerCluster", [](Image& i) { i.bytes[sectors_per_cluster] = 0; }, 72},
    {"SectorsPerClusterNotAPowerOfTwo", [](Image& i) { i.bytes[sectors_per_cluster] = 3; }, 72},
    {"BytesPerSector1024", [](Image& i) { i.set_u16(bytes_per_sector, 1024); }, 72},
    {"NoFats", [](Image& i) { i.bytes[fat_count] = 0; }, 72},
    {"NoReservedSectors", [](Image& i) { i.set_u16(reserved, 0); }, 72},
    {"NoSectors", [](Image& i) { i.set_u16(total_16, 0); }, 72},
    {"NoRootEntries", [](Image& i) { i.set_u16(root_entries, 0); }, 72},
    {"MoreSectorsThanTheImage", [](Image& i) { i.set_u16(total_16, 0xFFFF); }, 72},
    {"BlankBootSector", [](Image& i) { std::fill_n(i.bytes.begin(), 512, 0); }, 72},
    {"TruncatedImage", [](Image& i) { i.bytes.resize(i.bytes.size() / 2); }, 72},
    {"DataFileIsADirectory", [](Image& i) { i.bytes[i.slot_of(data_fil) + 11] = pc::attribute::Directory; }, 75},
    {"DataFileIsReadOnly", [](Image& i) { i.bytes[i.slot_of(data_fil) + 11] |= pc::attribute::ReadOnly; }, 75},
    {"DataFileIsAVolumeLabel", [](Image& i) { i.bytes[i.slot_of(data_fil) + 11] = pc::attribute::VolumeLabel; }, 75},
    {"RootDirectoryFull",
     [](Image& i) {
         // Every slot a file of length 0 named F0000 to F0511, DATA.FIL gone.
         const size_t root = size_t{i.g.root_dir_sector} * 512;
         for (uint32_t n = 0; n < i.g.root_entry_count; ++n) {
             std::string name = support::concat("F", std::to_string(10000 + n).substr(1));
             name.resize(11, ' ');
             uint8_t* slot = i.bytes.data() + root + n * 32;
             std::memset(slot, 0, 32);
             std::memcpy(slot, name.data(), 11);
             slot[11] = pc::attribute::Archive;
         }
         for (uint32_t c = 2; c <= i.g.last_cluster(); ++c)
             i.set_fat(c, 0);
     },
     67},
    {"LoopInAnotherFile", [](Image& i) { uint32_t f = i.first_cluster(config_txt); i.set_fat(f, f); }, 72},
    {"AnotherFileLeavesTheVolume", [](Image& i) { i.set_fat(i.first_cluster(config_txt), 0xF00); }, 72},
    {"PartitionPastTheEnd", [](Image& i) { i.set_u32(446 + 8, 0x00FFFFFF); }, 72, true},
    {"PartitionAtTheTableItself", [](Image& i) { i.set_u32(446 + 8, 0); }, 72, true},
    // The volume is found by its boot sector, whatever the type ID says.
    {"FatVolumeInAPartitionOfALinuxType", [](Image& i) { i.bytes[446 + 4] = 0x83; }, 0, true},
};

class HostileImage : public ::testing::TestWithParam<Damage> {
protected:
    void SetUp() override {
        if (!support::have_tool("mkfs.fat") || !support::have_tool("mcopy") || !support::have_tool("sfdisk"))
            GTEST_SKIP() << "dosfstools, mtools and fdisk are needed";
    }

    // A 1 MiB FAT12 card with CONFIG.TXT and a DATA.FIL of three clusters,
    // alone or in the one partition of an MBR at sector 64.
    Image make(bool partitioned) {
        const std::string volume = scratch / "volume.img";
        e2e::make_image(volume, "-F 12 -s 1", 1024);
        e2e::put_file(volume, "CONFIG.TXT", "rate=10\r\n");
        e2e::put_file(volume, "DATA.FIL", std::string(1536, 'd'));
        Image image = Image::of(volume);
        if (partitioned) {
            // The gap between the table and the volume holds a pattern that must stay.
            std::vector<uint8_t> whole(64 * 512 + image.bytes.size(), 0xA5);
            std::copy(image.bytes.begin(), image.bytes.end(), whole.begin() + 64 * 512);
            std::fill_n(whole.begin(), 512, 0);
            Image disk{whole, 64 * 512, image.g};
            disk.bytes[446 + 4] = 0x01;  // FAT12
            disk.set_u32(446 + 8, 64);
            disk.set_u32(446 + 12, image.g.total_sectors);
            disk.set_u16(510, 0xAA55);
            return disk;
        }
        return image;
    }

    support::ScratchDir scratch;
};

TEST_P(HostileImage, EndsAsTheRulesSayAndWritesNothingItMustNot) {
    const Damage& damage = GetParam();
    Image image = make(damage.partitioned);
    damage.apply(image);
    for (const char* program : {"hardprep", "sramprep"}) {
        SCOPED_TRACE(program);
        const std::string path = scratch / "damaged.img";
        support::write_bytes(path, image.bytes);
        e2e::ProgramRun run;
        run.arguments = {"E:"};
        run.environment = {"DOSDRIVE_E=" + path};
        run.time_limit_seconds = 20;

        const e2e::ProgramResult result = e2e::run_program(e2e::built_program(program), run);

        EXPECT_EQ(result.exit_status, damage.failure) << result.errors;
        EXPECT_EQ(result.errors.find("Sanitizer"), std::string::npos) << result.errors;
        EXPECT_EQ(result.errors.find("runtime error"), std::string::npos) << result.errors;
        const std::vector<uint8_t> after = support::read_bytes(path);
        if (damage.failure != 0) {
            EXPECT_EQ(after, image.bytes) << "a run that failed at the open wrote to the card";
            EXPECT_TRUE(std::regex_search(result.output, std::regex(" at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$")))
                << ::testing::PrintToString(result.output);
        } else {
            // The table and the gap before a partition's volume stay as they were.
            const auto from_volume = [&](const std::vector<uint8_t>& bytes) {
                return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(image.volume), bytes.end());
            };
            EXPECT_TRUE(std::equal(image.bytes.begin(), image.bytes.begin() + static_cast<std::ptrdiff_t>(image.volume),
                                   after.begin()))
                << "the bytes before the volume changed";
            EXPECT_EQ(support::changes_not_ours(from_volume(image.bytes), from_volume(after)),
                      std::vector<std::string>{});
        }
    }
}

// FAT32's FSInfo only advises: whatever its counts say, the fill takes
// every free cluster and leaves counts that fsck.fat accepts.
TEST(HostileFsInfo, TheFillTakesEveryFreeClusterWhateverTheCountsSay) {
    if (!support::have_tool("mkfs.fat") || !support::have_tool("mdir") || !support::have_tool("fsck.fat"))
        GTEST_SKIP() << "dosfstools and mtools are needed";
    struct Lie {
        const char* what;
        uint32_t free_count;
        uint32_t next_free;
    };
    const Lie lies[] = {
        {"no free cluster", 0, 3},
        {"more free clusters than there are", 0x7FFFFFFF, 3},
        {"the next free cluster past the end", 0xFFFFFFFF, 0x0FFFFFF0},
        {"the next free cluster at 0", 0xFFFFFFFF, 0},
    };
    for (const Lie& lie : lies) {
        SCOPED_TRACE(lie.what);
        support::ScratchDir scratch;
        const std::string path = scratch / "fat32.img";
        e2e::make_image(path, "-F 32 -s 1", 34 * 1024);
        e2e::put_file(path, "CONFIG.TXT", "rate=10\r\n");
        Image image = Image::of(path);
        image.set_u32(size_t{image.g.fs_info_sector} * 512 + 488, lie.free_count);
        image.set_u32(size_t{image.g.fs_info_sector} * 512 + 492, lie.next_free);
        support::write_bytes(path, image.bytes);
        e2e::ProgramRun run;
        run.arguments = {"E:"};
        run.environment = {"DOSDRIVE_E=" + path};
        run.time_limit_seconds = 20;

        const e2e::ProgramResult result = e2e::run_program(e2e::built_program("sramprep"), run);

        EXPECT_EQ(result.exit_status, 0) << result.errors;
        EXPECT_GT(e2e::file_size(path, "DATA.FIL"), 0);
        EXPECT_EQ(e2e::bytes_free(path), 0);
        EXPECT_EQ(e2e::read_file(path, "CONFIG.TXT"), "rate=10\r\n");
        const support::ShellResult fsck = e2e::check_volume(path);
        EXPECT_EQ(fsck.status, 0) << fsck.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, HostileImage, ::testing::ValuesIn(damages),
                         support::CaseName());

}  // namespace
