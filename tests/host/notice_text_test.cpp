// What the notices say: control bytes escaped; the command that formats a
// card bounded by its FAT volume's place (the partition's own device, or
// mkfs.fat --offset with the volume's size), the FAT type and cluster size
// that fit a card's count of clusters; chmod offered only to the card's
// owner or root; the usage screen's line with the path the user gave.

#include "pc/host/notice_board.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/host/permission_notice.h"
#include "pc/posix/card_notices.h"
#include "pc/posix/usage_notice.h"
#include "tests/support/case_name.h"

namespace {

using pc::host::CardPlace;
using pc::host::ClusterCountMismatch;
using pc::host::FormatPlace;
using pc::host::UnformattedMedium;

// One row of the table for printable(): text goes in and shown must come back byte for byte, while
// what only names the row in test output.
struct PrintableCase {
    const char* what;
    // A std::string and not a C string, because the NUL row holds a zero byte: std::string("a\0b",
    // 3) keeps all three bytes, where a plain literal would end after the a.
    std::string text;
    std::string shown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PrintableCase. Without it a failing row would be printed as a dump of the struct's raw bytes.
void PrintTo(const PrintableCase& c, std::ostream* out) { *out << c.what; }

class Printable : public testing::TestWithParam<PrintableCase> {};

TEST_P(Printable, EscapesWhatWouldSteerATerminal) { EXPECT_EQ(pc::host::printable(GetParam().text), GetParam().shown); }

// Well-formed UTF-8 letters pass unchanged; control characters and bytes that form no valid
// sequence come out as \x and two upper-case hex digits, byte by byte. C2 9B is well-formed but
// decodes to the control U+009B, so both of its bytes are escaped; E2 82 lacks its third byte, so
// both are escaped too. The literals "a\x9B" "2J" are split because a hex escape takes in every
// hex digit that follows, and the 2 would become part of it.
INSTANTIATE_TEST_SUITE_P(Table, Printable, testing::Values(
    PrintableCase{"plain text", "E: /media/card: nothing is mounted there", "E: /media/card: nothing is mounted there"},
    PrintableCase{"escape sequences", "/tmp/\x1B[2J\x1B]0;x\x07", "/tmp/\\x1B[2J\\x1B]0;x\\x07"},
    PrintableCase{"line ends, tab, DEL", "a\rb\nc\td\x7F", "a\\x0Db\\x0Ac\\x09d\\x7F"},
    PrintableCase{"NUL", std::string("a\0b", 3), "a\\x00b"},
    PrintableCase{"UTF-8 letters stay", "/media/K\xC3\xA4rtchen/\xE2\x82\xAC/\xF0\x9F\x92\xBE",
                  "/media/K\xC3\xA4rtchen/\xE2\x82\xAC/\xF0\x9F\x92\xBE"},
    PrintableCase{"a C1 control in UTF-8", "a\xC2\x9B" "2Jb", "a\\xC2\\x9B2Jb"},
    PrintableCase{"a raw C1 byte", "a\x9B" "2J", "a\\x9B2J"},
    PrintableCase{"Latin-1 bytes", "caf\xE9!", "caf\\xE9!"},
    PrintableCase{"a cut sequence at the end", "x\xE2\x82", "x\\xE2\\x82"},
    PrintableCase{"an overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
    PrintableCase{"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"}),
    support::CaseName());

// These places are shared and const; a test that needs another volume_sector changes a copy.
const CardPlace image{"p.img", 0, 0, false, {}};
// Each pair joins a partition's first sector to its device node, which is how a volume at sector
// 8192 comes to be named /dev/sdb2.
const CardPlace disk{"/dev/sdb", 0, 0, true, {{2048, "/dev/sdb1"}, {8192, "/dev/sdb2"}}};
// A device whose partitions have no nodes, so a command for one of them has to name the whole
// device and an offset.
const CardPlace disk_without_nodes{"/dev/loop2", 0, 0, true, {}};

// A medium with no mismatch of clusters, so the expected command depends on the place alone. The
// place's last two numbers are its first sector and its count of sectors.
UnformattedMedium zeros_at(FormatPlace place) {
    return {"only zeros", place, std::nullopt, false};
}

// The place is the whole card, so the command needs no offset and the rows differ only by the
// mismatch: FAT bits, count of clusters, sectors per cluster.
UnformattedMedium mismatched(ClusterCountMismatch mismatch) {
    return {"what mkfs.fat made", FormatPlace{0, 0, 524288}, mismatch, false};
}

struct FormatCase {
    const char* what;
    CardPlace card;
    UnformattedMedium found;
    std::string fix;  // what follows "holds no FAT file system (found: ...): "
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.what; }

class FormatCommand : public testing::TestWithParam<FormatCase> {};

// The check is on the whole remainder of the notice, so extra advice after the command fails it as
// well as a wrong command.
TEST_P(FormatCommand, FormatsTheVolumesPlaceAndNothingElse) {
    const FormatCase& c = GetParam();
    const std::string notice = pc::posix::linux_card_notices().no_fat(c.card, c.found);
    // The first "): " closes the part that says what was found, so a row's found text must not
    // contain it. If the mark were absent, npos + 3 would wrap to 2 and the comparison would fail,
    // with the whole notice printed.
    const std::string fix = notice.substr(notice.find("): ") + 3);
    EXPECT_EQ(fix, c.fix) << notice;
}

// Offsets are in 512-byte sectors and sizes in KiB: byte 32256 gives --offset=63, 4000 sectors
// give 2000, and 6145 round down to 3072. Byte 1000 is no whole sector, so the start is told in
// words. FAT32 needs at least 65525 clusters: 65404 of 8 sectors are too few, but 4 sectors give
// about twice as many, hence -s 4; one sector cannot be halved, so only FAT16 is offered. For
// FAT16, 70000 clusters halve to about 35000 with -s 8, and 3000 double to about 6000 with -s 2,
// above the FAT12 limit.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatCommand,
    testing::Values(
        FormatCase{"a whole image", image, zeros_at({0, 0, 2048}), "format it with mkfs.fat p.img, which erases it"},
        FormatCase{"a partition of an image", image, zeros_at({1, 2048, 6145}),
                   "format it with mkfs.fat --offset=2048 p.img 3072, which erases it"},
        FormatCase{"an image at an mtools offset", CardPlace{"p.img", 32256, 0, false, {}}, zeros_at({0, 0, 4000}),
                   "format it with mkfs.fat --offset=63 p.img 2000, which erases it"},
        FormatCase{"an offset inside a sector", CardPlace{"p.img", 1000, 0, false, {}}, zeros_at({0, 0, 4000}),
                   "format it with mkfs.fat (the volume starts 1000 bytes into p.img), which erases it"},
        FormatCase{"a partition with a device of its own", disk, zeros_at({2, 8192, 8192}),
                   "format it with mkfs.fat /dev/sdb2, which erases it"},
        FormatCase{"a partition without a device of its own", disk_without_nodes, zeros_at({1, 2048, 6144}),
                   "format it with mkfs.fat --offset=2048 /dev/loop2 3072, which erases it"},
        FormatCase{"a path that the shell would split", CardPlace{"my card.img", 0, 0, false, {}}, zeros_at({0, 0, 64}),
                   "format it with mkfs.fat 'my card.img', which erases it"},
        FormatCase{"a GPT disk", disk, UnformattedMedium{"a GPT partition table", std::nullopt, std::nullopt, true},
                   "map the device of the card's FAT partition itself (such as /dev/sdb1) instead"},
        FormatCase{
            "a table with no FAT partition", disk,
            UnformattedMedium{"a partition table", std::nullopt, std::nullopt, false},
            "mark the card's partition for the logger as FAT (type 0Ch, with fdisk) and run again for the command "
            "that formats it"},
        FormatCase{"FAT32 of 4 KiB clusters, too few", image, mismatched({32, 65404, 8}),
                   "format it with mkfs.fat -F 16 p.img (or keep FAT32 with fewer sectors per cluster: mkfs.fat -F 32 "
                   "-s 4 p.img), which erases it"},
        FormatCase{"FAT32 of one sector a cluster, too few", image, mismatched({32, 64936, 1}),
                   "format it with mkfs.fat -F 16 p.img, which erases it"},
        FormatCase{"FAT16, too many", image, mismatched({16, 70000, 4}),
                   "format it with mkfs.fat -F 32 p.img (or keep FAT16 with more sectors per cluster: mkfs.fat -F 16 "
                   "-s 8 p.img), which erases it"},
        FormatCase{"FAT16, too few", image, mismatched({16, 3000, 4}),
                   "format it with mkfs.fat -F 12 p.img (or keep FAT16 with fewer sectors per cluster: mkfs.fat -F 16 "
                   "-s 2 p.img), which erases it"}),
    support::CaseName());

TEST(CardNotice, ToolsWithoutAnOffsetAreGivenThePartitionsDevice) {
    CardPlace partition = disk;
    // This is the first sector of the second pair in disk, so the repair commands name /dev/sdb2
    // while the notices still open with the card's own path, /dev/sdb.
    partition.volume_sector = 8192;
    EXPECT_EQ(pc::posix::linux_card_notices().damaged_volume(partition),
              "/dev/sdb: the FAT file system is damaged (clusters that two entries share, or a broken chain): "
              "repair it with fsck.fat -a /dev/sdb2");
    EXPECT_EQ(pc::posix::linux_card_notices().unwritten_metadata(partition),
              "/dev/sdb: the card refused FAT or directory sectors of this run twice, so its FAT file system may be "
              "inconsistent: repair it with fsck.fat -a /dev/sdb2");
    EXPECT_EQ(pc::posix::linux_card_notices().volume_label(partition, "LOGGER"),
              "/dev/sdb has the volume label \"LOGGER\", which the logger's cards should not have: remove it with "
              "fatlabel -r /dev/sdb2");
    CardPlace inside_image = image;
    // An image has no partition nodes to name, so the start is given in bytes: 2048 * 512 =
    // 1048576.
    inside_image.volume_sector = 2048;
    EXPECT_EQ(pc::posix::linux_card_notices().damaged_volume(inside_image),
              "p.img: the FAT file system is damaged (clusters that two entries share, or a broken chain): repair it "
              "with fsck.fat -a (the volume starts 1048576 bytes into p.img)");
}

struct PermissionCase {
    const char* what;
    // The rows fill this in order with the user, a group that could give access, the owner when
    // that is someone else, and whether the write bit is missing; the last flag is true
    // throughout.
    pc::host::CardPermission permission;
    std::string notice;
};

void PrintTo(const PermissionCase& c, std::ostream* out) { *out << c.what; }

class ReadOnlyNotice : public testing::TestWithParam<PermissionCase> {};

TEST_P(ReadOnlyNotice, OffersChmodOnlyToTheOwnerOrRoot) {
    EXPECT_EQ(pc::host::read_only_notice("card.img", GetParam().permission), GetParam().notice);
}

// An owner of nullopt means the user owns the card, and only then does the text give a chmod
// command. Another owner is named as the one to ask, and root is not named twice when root is that
// owner. In the disk group's row the group comes before the owner: the advice is to join it, not
// to ask root.
INSTANTIATE_TEST_SUITE_P(Table, ReadOnlyNotice, testing::Values(
    PermissionCase{"no write bit, the owner", {"ann", std::nullopt, std::nullopt, true, true},
                   "card.img is read-only: the card is write-protected (it has no write permission bit; chmod u+w "
                   "card.img gives it one)"},
    PermissionCase{"no write bit, root's card, another user", {"ann", std::nullopt, "root", true, true},
                   "card.img is read-only: the card is write-protected (it has no write permission bit, which only "
                   "root may give it); run as root, or ask root to give this user permission to write it"},
    PermissionCase{"no write bit, bob's card, another user", {"ann", std::nullopt, "bob", true, true},
                   "card.img is read-only: the card is write-protected (it has no write permission bit, which only "
                   "its owner, bob, or root may give it); run as root, or ask bob to give this user permission to "
                   "write it"},
    PermissionCase{"readable, another user", {"ann", std::nullopt, "bob", false, true},
                   "card.img: this user (ann) may read it but not write it, so the card counts as write-protected; "
                   "run as root, or ask its owner (bob) to give this user permission to read and write it"},
    PermissionCase{"readable, the disk group's", {"ann", "disk", "root", false, true},
                   "card.img: this user (ann) may read it but not write it, so the card counts as write-protected; "
                   "run as root, or join the disk group (as root: usermod -aG disk ann, then log in again)"},
    PermissionCase{"readable, the owner", {"ann", std::nullopt, std::nullopt, false, true},
                   "card.img: this user (ann) may read it but not write it, so the card counts as write-protected; "
                   "run as root, or give it the permission with chmod u+rw card.img"}),
    support::CaseName());

// The first path must exist on the machine that runs the test and the second must not, hence the
// root directory and /no/such. For the missing one the example shows card.img without any
// directories. The program's name appears twice, in the command and in its man page.
TEST(UsageNotice, NamesTheCardThatTheUserGaveWhereItIsThere) {
    EXPECT_EQ(pc::posix::usage_notice("/", "sramprep"),
              "to prepare a card, map a drive letter to its image file, device or mount point and name the letter: "
              "DOSDRIVE_E=/ sramprep E: (see man sramprep)");
    EXPECT_EQ(pc::posix::usage_notice("/no/such/card.img", "hardprep"),
              "to prepare a card, map a drive letter to its image file, device or mount point and name the letter: "
              "DOSDRIVE_E=card.img hardprep E: (see man hardprep)");
}

}  // namespace
