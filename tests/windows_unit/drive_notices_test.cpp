// Every notice of the Windows programs names Windows' own tools: none of
// them names a command of Linux or its FAT tools, whatever the card holds.

#include "pc/windows/drive_notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace pc::windows {
namespace {

struct Notice {
    std::string name;
    std::string text;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case prints its name
// instead of the struct's raw bytes.
void PrintTo(const Notice& notice, std::ostream* out) { *out << notice.name; }

// Builds the finding that the no_fat cases vary. Without arguments it has a format place and no
// mismatch. The GPT case and the one with no FAT partition pass `place` as false, which leaves
// medium.place empty.
host::UnformattedMedium found(std::optional<host::ClusterCountMismatch> mismatch = std::nullopt, bool gpt = false,
                              bool place = true) {
    host::UnformattedMedium medium{"what was there", std::nullopt, mismatch, gpt};
    if (place)
        medium.place = host::FormatPlace{1, 2048, 6144};
    return medium;
}

// The word check sees only what is listed here, so a new notice, or a new branch inside no_fat,
// needs its own entry to be covered.
std::vector<Notice> notices() {
    const host::CardPlace image{"C:\\cards\\card.img", 0, 0, false, {}};
    const host::CardPlace partition{"C:\\cards\\card.img", 1048576, 0, false, {}};
    const host::CardNotices& card = windows_card_notices();
    return {
        {"no FAT", card.no_fat(image, found())},
        {"no FAT in a partition", card.no_fat(partition, found())},
        {"FAT32 of too few clusters", card.no_fat(image, found(host::ClusterCountMismatch{32, 65404, 8}))},
        {"FAT16 of too many clusters", card.no_fat(image, found(host::ClusterCountMismatch{16, 70000, 4}))},
        {"a GPT disk", card.no_fat(image, found(std::nullopt, true, false))},
        {"a table with no FAT partition", card.no_fat(image, found(std::nullopt, false, false))},
        {"a volume past its image", card.oversized_volume(image)},
        {"a damaged volume", card.damaged_volume(partition)},
        {"a volume the card left inconsistent", card.unwritten_metadata(partition)},
        {"a volume label", card.volume_label(partition, "LOGGER")},
        {"no free space", card.no_free_space("E:\\")},
        {"no such drive", no_such_drive_notice(4, "sramprep")},
        {"no card", no_card_notice("E:")},
        {"in use", in_use_notice("E:")},
        {"no permission", no_permission_notice("C:\\cards\\card.img")},
        {"read-only", read_only_notice("C:\\cards\\card.img")},
        {"cannot open", cannot_open_notice("C:\\cards\\card.img", ERROR_FILE_NOT_FOUND)},
    };
}

class WindowsNotice : public ::testing::TestWithParam<Notice> {};

TEST_P(WindowsNotice, NamesNoLinuxCommand) {
    // The search is a case-sensitive substring match, so "mkfs" also catches "mkfs.fat". The space
    // in "man " lets words such as "many" pass. EXPECT rather than ASSERT keeps the loop going, so
    // one run reports every offending word of a notice.
    for (const char* linux_word : {"mkfs", "fsck", "fatlabel", "mlabel", "mtools", "mcopy", "chmod", "chown", "sudo",
                                   "usermod", "fdisk", "losetup", "/dev/", "man "})
        EXPECT_EQ(GetParam().text.find(linux_word), std::string::npos) << linux_word << " in: " << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(All, WindowsNotice, ::testing::ValuesIn(notices()), support::CaseName());

TEST(WindowsCardNotice, ATooSmallFat32IsFormattedAsFatOrWithSmallerClusters) {
    // The whole text is compared, so any rewording must be made here too. The numbers agree: 65404
    // clusters of 8 sectors nearly fill the 524288 sectors. Clusters of 2048 bytes, 4 sectors of
    // 512, give about twice as many, near 130,000, which is past the 65,525 that FAT32 needs.
    EXPECT_EQ(windows_card_notices().no_fat(
                  {"C:\\card.img", 0, 0, false, {}},
                  {"a FAT32 file system of 65,404 clusters, where FAT32 needs at least 65,525",
                   host::FormatPlace{0, 0, 524288}, host::ClusterCountMismatch{32, 65404, 8}, false}),
              "C:\\card.img holds no FAT file system (found: a FAT32 file system of 65,404 clusters, where FAT32 "
              "needs at least 65,525): format the card with format X: /FS:FAT (or keep FAT32 with smaller clusters: "
              "format X: /FS:FAT32 /A:2048), X: being the card reader's letter, which erases it, and take the image "
              "again");
}

}  // namespace
}  // namespace pc::windows
