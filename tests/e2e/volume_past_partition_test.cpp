// A FAT volume whose boot sector claims more sectors than its partition
// holds: the programs refuse it as a damaged medium, reached through the
// whole card's partition table or through an mtools partition, and the
// next partition keeps every byte.

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/card_tools.h"
#include "tests/support/host_file.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace {

// Builds a partitioned disk image with the system's tools, then runs both programs on E: by two
// routes and compares the whole image with its bytes from before the first run. The four runs
// share one disk, so a change made by one shows in those after it too. At the end the second
// partition is looked at by itself, through its file and through fsck.fat.
constexpr int first_partition = 2048;    // 8 MiB from here
// In sectors of 512 bytes: 2048 + 16384 = 18432, so this partition starts right where the first
// ends, and a write past that end lands in it.
constexpr int second_partition = 18432;  // 16 MiB from here
// 18432 + 32768 = 51200 sectors, which is exactly 25 MiB: the second partition ends with the
// image.
constexpr int disk_mib = 25;

std::string mtools_volume(const std::string& image, int sector) {
    // mtools takes the offset after @@ in bytes: sector 2048 becomes 1048576.
    return image + "@@" + std::to_string(sector * 512);
}

class VolumePastPartition : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"mkfs.fat", "fsck.fat", "mcopy", "sfdisk"})
            if (!support::have_tool(tool))
                GTEST_SKIP() << "dosfstools, mtools and fdisk are needed";
        make_disk();
    }

    // Two FAT16 partitions; the first, 8 MiB, holds a volume made for
    // 16 MiB with CONFIG.TXT and a DATA.FIL of three clusters; the second
    // holds NOTES.TXT.
    void make_disk() {
        const std::string table = "label: dos\nstart=" + std::to_string(first_partition) +
                                  ", size=16384, type=6\nstart=" + std::to_string(second_partition) +
                                  ", size=32768, type=6\n";
        // Each temporary stream is closed at the end of its statement, so the files are complete
        // before the shell reads them.
        std::ofstream(scratch / "table") << table;
        std::ofstream(scratch / "config.txt") << "rate=10\r\n";
        std::ofstream(scratch / "data.fil") << std::string(5000, 'd');
        const std::string q = support::shell_quoted(disk);
        // mkfs.fat counts its size in blocks of 1024 bytes, sfdisk in sectors: 16384 blocks are
        // 32768 sectors, twice what the first partition holds. The second volume is made last,
        // over space that the first one claims.
        const support::ShellResult made = support::shell(
            "truncate -s " + std::to_string(disk_mib) + "M " + q + " && sfdisk -q " + q + " < " +
            support::shell_quoted(scratch / "table") + " && mkfs.fat --offset " + std::to_string(first_partition) +
            " -F 16 " + q + " 16384 && mcopy -i " + support::shell_quoted(mtools_volume(disk, first_partition)) + " " +
            support::shell_quoted(scratch / "config.txt") + " " + support::shell_quoted(scratch / "data.fil") +
            " :: && mkfs.fat --offset " + std::to_string(second_partition) + " -F 16 " + q + " 16384");
        ASSERT_EQ(made.status, 0) << made.output;
        e2e::put_file(mtools_volume(disk, second_partition), "NOTES.TXT", "field notes\r\n");
    }

    support::ScratchDir scratch;
    // Initialised from scratch, which must therefore stay declared before it.
    const std::string disk = scratch / "disk.img";
};

TEST_F(VolumePastPartition, IsADiskMediaErrorAndTheNextPartitionKeepsEveryByte) {
    std::ofstream(scratch / "mtoolsrc") << "drive e: file=\"" + disk + "\" partition=1\n";
    const struct {
        const char* how;
        std::vector<std::string> environment;
    } locations[] = {
        {"the whole card's partition table", {"DOSDRIVE_E=" + disk}},
        {"an mtools partition", {"MTOOLSRC=" + scratch / "mtoolsrc", "HOME=" + scratch.path()}},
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
            EXPECT_TRUE(support::read_text(disk) == before) << "the card changed";
        }
    }
    const std::string second = mtools_volume(disk, second_partition);
    EXPECT_EQ(e2e::read_file(second, "NOTES.TXT"), "field notes\r\n");
    // Without a count, dd copies from sector 18432 to the end of the image, which puts the
    // volume's boot sector at the start of a file for fsck.fat; -n lets it only check.
    const support::ShellResult fsck =
        support::shell("dd if=" + support::shell_quoted(disk) + " of=" + support::shell_quoted(scratch / "second.img") +
                       " bs=512 skip=" + std::to_string(second_partition) + " status=none && fsck.fat -n " +
                       support::shell_quoted(scratch / "second.img"));
    EXPECT_EQ(fsck.status, 0) << fsck.output;
}

}  // namespace
