// A whole card whose first partition's volume would reach into the second
// partition: a FAT16 boot sector that claims more sectors than its
// partition holds, or a partition table whose first partition runs over
// the second. However the drive names the card (its whole partition table,
// an mtools partition=, or an mtools offset= at the first partition's
// start), the programs refuse it as a damaged medium with a notice, and
// the second partition keeps every byte.

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace {

constexpr int first_partition = 2048;
constexpr int second_partition = 18432;
constexpr int partition_sectors = 16384;  // 8 MiB each, as sfdisk writes them
constexpr int first_volume_kib = 16384;   // what the first partition's FAT16 claims: 32768 sectors
constexpr int disk_mib = 24;

struct Layout {
    const char* name;
    uint32_t first_listed_sectors;  // partition 1's length in the table
    const char* notice;             // what standard error names
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

const Layout layouts[] = {
    {"a volume larger than its partition", partition_sectors, "claims more sectors than the card or its partition"},
    {"a first partition that runs over the second", 2 * partition_sectors,
     "partition 1 (sectors 2048 to 34815) runs into partition 2, which starts at sector 18432"},
};

std::string mtools_volume(const std::string& image, int sector) {
    // mtools takes the offset after @@ in bytes: sector 2048 becomes 1048576.
    return image + "@@" + std::to_string(sector * 512);
}

class VolumePastPartition : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        for (const char* tool : {"mkfs.fat", "fsck.fat", "mcopy", "sfdisk"})
            if (!support::have_tool(tool))
                GTEST_SKIP() << "dosfstools, mtools and fdisk are needed";
        make_disk(GetParam());
    }

    // Two partitions of 8 MiB; the first holds a FAT16 made for 16 MiB
    // with CONFIG.TXT and a DATA.FIL of three clusters, the second a FAT12
    // with NOTES.TXT. Then partition 1's entry is given its length.
    void make_disk(const Layout& layout) {
        const std::string table = "label: dos\nstart=" + std::to_string(first_partition) +
                                  ", size=" + std::to_string(partition_sectors) + ", type=6\nstart=" +
                                  std::to_string(second_partition) + ", size=" + std::to_string(partition_sectors) +
                                  ", type=1\n";
        std::ofstream(scratch / "table") << table;
        std::ofstream(scratch / "config.txt") << "rate=10\r\n";
        std::ofstream(scratch / "data.fil") << std::string(5000, 'd');
        std::ofstream(scratch / "length", std::ios::binary)
            << std::string{static_cast<char>(layout.first_listed_sectors & 0xFF),
                           static_cast<char>((layout.first_listed_sectors >> 8) & 0xFF),
                           static_cast<char>((layout.first_listed_sectors >> 16) & 0xFF),
                           static_cast<char>(layout.first_listed_sectors >> 24)};
        const std::string q = support::shell_quoted(disk);
        const support::ShellResult made = support::shell(
            "truncate -s " + std::to_string(disk_mib) + "M " + q + " && sfdisk -q " + q + " < " +
            support::shell_quoted(scratch / "table") + " && mkfs.fat --offset " + std::to_string(first_partition) +
            " -F 16 " + q + " " + std::to_string(first_volume_kib) + " && mcopy -i " +
            support::shell_quoted(mtools_volume(disk, first_partition)) + " " +
            support::shell_quoted(scratch / "config.txt") + " " + support::shell_quoted(scratch / "data.fil") +
            " :: && mkfs.fat --offset " + std::to_string(second_partition) + " -F 12 " + q + " " +
            std::to_string(partition_sectors / 2) + " && dd if=" + support::shell_quoted(scratch / "length") +
            " of=" + q + " bs=1 seek=458 conv=notrunc status=none");
        ASSERT_EQ(made.status, 0) << made.output;
        e2e::put_file(mtools_volume(disk, second_partition), "NOTES.TXT", "field notes\r\n");
    }

    support::ScratchDir scratch;
    // Initialised from scratch, which must therefore stay declared before it.
    const std::string disk = scratch / "disk.img";
};

TEST_P(VolumePastPartition, IsADiskMediaErrorAndTheNextPartitionKeepsEveryByte) {
    std::ofstream(scratch / "partition") << "drive e: file=\"" + disk + "\" partition=1\n";
    std::ofstream(scratch / "offset") << "drive e: file=\"" + disk + "\" offset=" +
                                             std::to_string(first_partition * 512) + "\n";
    const struct {
        const char* how;
        std::vector<std::string> environment;
    } locations[] = {
        {"the whole card's partition table", {"DOSDRIVE_E=" + disk}},
        {"an mtools partition", {"MTOOLSRC=" + scratch / "partition", "HOME=" + scratch.path()}},
        {"an mtools offset", {"MTOOLSRC=" + scratch / "offset", "HOME=" + scratch.path()}},
    };
    const std::string before = support::read_text(disk);
    for (const auto& location : locations) {
        for (const char* program : {"sramprep", "hardprep"}) {
            SCOPED_TRACE(std::string(program) + " through " + location.how);
            e2e::ProgramRun run;
            run.arguments = {"E:"};
            run.environment = location.environment;
            run.time_limit_seconds = 20;

            const e2e::ProgramResult result = e2e::run_program(e2e::built_program(program), run);

            EXPECT_EQ(result.exit_status, 72) << result.errors;
            EXPECT_NE(result.output.find("Disk-media error"), std::string::npos) << result.output;
            EXPECT_NE(result.errors.find(GetParam().notice), std::string::npos) << result.errors;
            EXPECT_TRUE(support::read_text(disk) == before) << "the card changed";
        }
    }
    const std::string second = mtools_volume(disk, second_partition);
    EXPECT_EQ(e2e::read_file(second, "NOTES.TXT"), "field notes\r\n");
    const support::ShellResult fsck =
        support::shell("dd if=" + support::shell_quoted(disk) + " of=" + support::shell_quoted(scratch / "second.img") +
                       " bs=512 skip=" + std::to_string(second_partition) + " count=" +
                       std::to_string(partition_sectors) + " status=none && fsck.fat -n " +
                       support::shell_quoted(scratch / "second.img"));
    EXPECT_EQ(fsck.status, 0) << fsck.output;
}

INSTANTIATE_TEST_SUITE_P(Layouts, VolumePastPartition, ::testing::ValuesIn(layouts), support::CaseName{});

}  // namespace
