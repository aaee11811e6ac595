// Where a card without a FAT volume gets one, on cards made by the tools
// that make them: the whole medium, or on a partition table the first
// partition meant for FAT (a FAT type ID, or a FAT boot sector that the
// engine does not take), and no place at all on a table without one or a
// GPT disk. A FAT boot sector's own signature never passes for a table.

#include "pc/host/unformatted_medium.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "pc/tools/memory_device.h"
#include "scratch.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace pc::host {
namespace {

constexpr uint64_t card_sectors = 8192;  // 4 MiB

struct Card {
    const char* what;
    const char* command;  // makes CARD, 4 MiB of zeros to start with
    std::optional<FormatPlace> place;
    const char* contents;
    bool gpt = false;
};

void PrintTo(const Card& c, std::ostream* out) { *out << c.what; }

const Card cards[] = {
    {"zeros", "true", FormatPlace{0, 0, card_sectors}, "only zeros, as on a card never formatted"},
    {"a FAT boot sector that the engine does not take",
     "mkfs.fat CARD && printf '\\000' | dd of=CARD bs=1 seek=13 conv=notrunc status=none",
     FormatPlace{0, 0, card_sectors}, "a damaged FAT boot sector"},
    {"an unformatted FAT partition", "echo 'start=2048, size=4096, type=c' | sfdisk -q CARD",
     FormatPlace{1, 2048, 4096}, "only zeros, as on a card never formatted"},
    {"a Linux partition, then a FAT one",
     "printf 'start=2048, size=2048, type=83\\nstart=4096, size=4096, type=e\\n' | sfdisk -q CARD",
     FormatPlace{2, 4096, 4096}, "only zeros, as on a card never formatted"},
    {"a Linux partition that holds a FAT of 4096-byte sectors",
     "echo 'start=2048, type=83' | sfdisk -q CARD && mkfs.fat -S 4096 --offset=256 CARD 3072 >/dev/null",
     FormatPlace{1, 2048, 6144}, "a FAT file system of 4096-byte sectors (only 512-byte ones are used)"},
    {"only Linux partitions", "echo 'start=2048, type=83' | sfdisk -q CARD", std::nullopt,
     "a partition table with no FAT volume in it"},
    {"a GPT disk", "echo 'label: gpt' | sfdisk -q CARD", std::nullopt,
     "a GPT partition table, whose partitions are not read", true},
};

class UnformattedCard : public ::testing::TestWithParam<Card> {
protected:
    support::ScratchDir dir;
};

TEST_P(UnformattedCard, FindsThePlaceOfTheFatVolume) {
    const Card& c = GetParam();
    for (const char* tool : {"truncate", "sfdisk", "mkfs.fat"})
        if (!support::have_tool(tool))
            GTEST_SKIP() << tool << " is needed";
    const std::string card = dir / "card.img";
    ASSERT_TRUE(test::run("truncate -s 4M " + support::shell_quoted(card)));
    const std::string command = std::regex_replace(c.command, std::regex("CARD"), support::shell_quoted(card));
    ASSERT_TRUE(test::run(command + " 2>&1")) << command;

    tools::MemoryDevice device(support::read_bytes(card));
    std::vector<uint8_t> start(contents_sectors * sector_size);
    ASSERT_EQ(device.read(0, start), SectorStatus::Ok);
    const UnformattedMedium found = unformatted_medium(device, start);

    EXPECT_EQ(found.contents, c.contents);
    EXPECT_EQ(found.place, c.place);
    EXPECT_EQ(found.gpt, c.gpt);
}

INSTANTIATE_TEST_SUITE_P(Table, UnformattedCard, ::testing::ValuesIn(cards), support::CaseName());

}  // namespace
}  // namespace pc::host
