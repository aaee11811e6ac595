// What the notice says a medium without a FAT volume holds, on media made
// by the tools that make them: mke2fs, mkfs.exfat, sfdisk, mkfs.fat with
// sectors the engine does not take, and a few files of no file system.

#include "pc/host/medium_contents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "scratch.h"
#include "tests/support/host_file.h"
#include "tests/support/shell.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/case_name.h"

namespace pc::host {
namespace {

struct Medium {
    const char* what;
    const char* tool;     // needed to make it; the case is skipped without it
    const char* command;  // makes CARD, a file of 4 MiB of zeros to start with
    const char* contents;
};

void PrintTo(const Medium& m, std::ostream* out) { *out << m.what; }

const Medium media[] = {
    {"an empty file", "truncate", "truncate -s 0 CARD", "nothing at all"},
    {"zeros", "truncate", "true", "only zeros, as on a card never formatted"},
    {"ext2", "mkfs.ext2", "mkfs.ext2 -q -F CARD", "an ext2 file system"},
    {"ext3", "mkfs.ext3", "mkfs.ext3 -q -F CARD", "an ext3 file system"},
    {"ext4", "mkfs.ext4", "mkfs.ext4 -q -F CARD", "an ext4 file system"},
    {"exFAT", "mkfs.exfat", "mkfs.exfat CARD", "an exFAT file system"},
    {"a GPT disk", "sfdisk", "echo 'label: gpt' | sfdisk -q CARD",
     "a GPT partition table, whose partitions are not read"},
    {"an MBR with a Linux partition", "sfdisk", "echo 'start=2048, type=83' | sfdisk -q CARD",
     "a partition table with no FAT volume in it"},
    {"FAT of 4096-byte sectors", "mkfs.fat", "mkfs.fat -S 4096 CARD",
     "a FAT file system of 4096-byte sectors (only 512-byte ones are used)"},
    {"FAT32 of fewer clusters than FAT32 needs", "mkfs.fat", "mkfs.fat -F 32 -s 8 CARD",
     "a FAT32 file system of 1,018 clusters, where FAT32 needs at least 65,525"},
    {"a FAT boot sector without sectors per cluster", "mkfs.fat",
     "mkfs.fat CARD && printf '\\000' | dd of=CARD bs=1 seek=13 conv=notrunc status=none", "a damaged FAT boot sector"},
    {"an NTFS boot sector", "printf", "printf '\\353\\122\\220NTFS    ' | dd of=CARD conv=notrunc status=none",
     "an NTFS file system"},
    {"three bytes of a jump", "printf", "printf '\\353\\074\\220' | dd of=CARD status=none",
     "data of no known file system"},
};

class MediumContents : public ::testing::TestWithParam<Medium> {
protected:
    support::ScratchDir dir;
};

TEST_P(MediumContents, NamesWhatTheMediumHolds) {
    const Medium& m = GetParam();
    if (!support::have_tool(m.tool) || !support::have_tool("truncate"))
        GTEST_SKIP() << m.tool << " is needed";
    const std::string card = dir / "card.img";
    ASSERT_TRUE(test::run("truncate -s 4M " + support::shell_quoted(card)));
    const std::string command = std::regex_replace(m.command, std::regex("CARD"), support::shell_quoted(card));
    ASSERT_TRUE(test::run(command + " 2>&1")) << command;

    std::string bytes = support::read_text(card);
    bytes.resize(std::min(bytes.size(), contents_sectors * 512));
    EXPECT_EQ(medium_contents(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())), m.contents);
}

INSTANTIATE_TEST_SUITE_P(Table, MediumContents, ::testing::ValuesIn(media), support::CaseName());

}  // namespace
}  // namespace pc::host
