// Whole cards with partition tables made by sfdisk and volumes made by
// mkfs.fat: the programs find the FAT volume in the first partition that
// starts with a FAT boot sector, whatever its type ID, through the whole
// card (DOSDRIVE_E) and through an mtools partition=; they write inside
// that partition alone, and a card without a FAT volume is refused.

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace {

constexpr int partition_sectors = 4096;  // 2 MiB each
constexpr int starts[] = {2048, 6144, 10240, 14336};

struct Layout {
    const char* name;
    // The type IDs of partitions 1 to 4 ("" for an empty entry), and which
    // of them hold a FAT volume.
    std::vector<std::string> types;
    std::vector<int> formatted;
    int expected;  // the partition used; 0: none, "Disk-media error"
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

const Layout layouts[] = {
    {"FAT12 type 01h", {"1"}, {1}, 1},
    {"FAT16 type 04h", {"4"}, {1}, 1},
    {"FAT16 type 06h", {"6"}, {1}, 1},
    {"FAT32 type 0Bh", {"b"}, {1}, 1},
    {"FAT32 LBA type 0Ch", {"c"}, {1}, 1},
    {"FAT16 LBA type 0Eh", {"e"}, {1}, 1},
    {"Linux type 83h", {"83"}, {1}, 1},
    {"NTFS type 07h", {"7"}, {1}, 1},
    {"an empty entry first", {"", "c"}, {2}, 2},
    {"an unformatted Linux partition first", {"83", "6"}, {2}, 2},
    {"an unformatted FAT partition first", {"c", "83"}, {2}, 2},
    {"the first of two FAT volumes", {"83", "c", "6"}, {2, 3}, 2},
    {"the fourth entry", {"", "", "", "e"}, {4}, 4},
    {"no FAT volume at all", {"c", "83"}, {}, 0},
};

class PartitionTable : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        for (const char* tool : {"mkfs.fat", "fsck.fat", "mdir", "sfdisk"})
            if (!support::have_tool(tool))
                GTEST_SKIP() << "dosfstools, mtools and fdisk are needed";
        make_disk(GetParam());
    }

    void make_disk(const Layout& layout) {
        std::string table = "label: dos\n";
        for (size_t i = 0; i < layout.types.size(); ++i)
            table += layout.types[i].empty() ? ",0,0\n"
                                             : "start=" + std::to_string(starts[i]) + ", size=" +
                                                   std::to_string(partition_sectors) + ", type=" + layout.types[i] +
                                                   "\n";
        std::ofstream(scratch / "table") << table;
        const std::string q = support::shell_quoted(disk);
        std::string commands =
            "truncate -s 10M " + q + " && sfdisk -q " + q + " < " + support::shell_quoted(scratch / "table");
        for (const int number : layout.formatted)
            commands += " && mkfs.fat --offset " + std::to_string(starts[number - 1]) + " " + q + " " +
                        std::to_string(partition_sectors / 2);
        const support::ShellResult made = support::shell(commands);
        ASSERT_EQ(made.status, 0) << made.output;
    }

    static std::string volume_of(const std::string& image, int number) {
        return image + "@@" + std::to_string(starts[number - 1] * 512);
    }

    support::ScratchDir scratch;
    const std::string disk = scratch / "disk.img";
};

TEST_P(PartitionTable, TheWholeCardsFirstFatVolumeIsUsedAndNothingOutsideItChanges) {
    const Layout& layout = GetParam();
    const std::string before = support::read_text(disk);
    e2e::ProgramRun run;
    run.arguments = {"E:"};
    run.environment = {"DOSDRIVE_E=" + disk};

    const e2e::ProgramResult result = e2e::run_program(e2e::built_program("hardprep"), run);

    const std::string after = support::read_text(disk);
    if (layout.expected == 0) {
        EXPECT_EQ(result.exit_status, 72) << result.output << result.errors;
        EXPECT_TRUE(after == before) << "the card changed";
        return;
    }
    ASSERT_EQ(result.exit_status, 0) << result.output << result.errors;
    EXPECT_EQ(e2e::file_size(volume_of(disk, layout.expected), "DATA.FIL"), 0);
    const size_t first = size_t{512} * starts[layout.expected - 1];
    const size_t length = size_t{512} * partition_sectors;
    std::ofstream(scratch / "partition.img", std::ios::binary) << after.substr(first, length);
    const support::ShellResult checked = e2e::check_volume(scratch / "partition.img");
    EXPECT_EQ(checked.status, 0) << checked.output;
    EXPECT_TRUE(after.substr(0, first) == before.substr(0, first)) << "a byte before the partition changed";
    EXPECT_TRUE(after.substr(first + length) == before.substr(first + length)) << "a byte past the partition changed";
}

// mtools' partition= reads the volume in that partition whatever its type,
// and so do the programs; mtools 4.0.32 itself stops at "Big disks not
// supported", so the volume is checked through its offset.
TEST_P(PartitionTable, AnMtoolsPartitionIsReadWhateverItsType) {
    const Layout& layout = GetParam();
    if (layout.expected == 0)
        return;
    std::ofstream(scratch / "rc") << "drive e: file=\"" << disk << "\" partition=" << layout.expected << "\n";
    e2e::ProgramRun run;
    run.arguments = {"E:"};
    run.environment = {"HOME=" + scratch.path(), "MTOOLSRC=" + scratch / "rc"};

    const e2e::ProgramResult result = e2e::run_program(e2e::built_program("hardprep"), run);

    ASSERT_EQ(result.exit_status, 0) << result.output << result.errors;
    EXPECT_EQ(e2e::file_size(volume_of(disk, layout.expected), "DATA.FIL"), 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PartitionTable, ::testing::ValuesIn(layouts), support::CaseName{});

}  // namespace
