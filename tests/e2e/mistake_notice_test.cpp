// The mistakes that users make with a card, each staged with real parts,
// and what the built program then gives: its exit status, its standard
// output, and the one line on standard error that names the fix. Where the
// fix is a command, the command is run and the program runs again: then it
// prepares the card without a word.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string_view>

#include "tests/e2e/built_programs.h"
#include "tests/e2e/fat_image.h"
#include "tests/programs/usage_screens.h"
#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/loop_device.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/tmpfs_mount.h"

namespace {

// Names in directory entry form: eight characters and three, padded with spaces and without the
// dot, so "LOG.TXT" becomes "LOG     TXT".
constexpr char data_fil[] = "DATA    FIL";
constexpr char log_txt[] = "LOG     TXT";

// The partitions of a partitioned card: the FAT one, left unformatted,
// and one of Linux's after it, full of data of its own.
constexpr uint64_t fat_partition_first = 2048, fat_partition_sectors = 6144;
// Counted in sectors of 512 bytes. The first partition ends where this one starts (2048 + 6144 =
// 8192), and this one ends at sector 16384, the end of the 8192 KiB image that partitioned()
// makes. The expected notice and fix spell out numbers from this layout, so change them together.
constexpr uint64_t other_partition_first = 8192, other_partition_sectors = 8192;

// A card staged in the scratch directory, and what the run needs of it.
struct Stage {
    // Only a reference: the directory belongs to the fixture and outlives the Stage, which is
    // local to the test body.
    const support::ScratchDir& scratch;
    std::string card{};        // the path that the notice names
    // Set as the last act of staging, once every step before it has worked. A stage function that
    // gives up simply returns and leaves it empty, and the test then skips.
    std::string assignment{};  // for the run's environment; empty: this machine cannot stage the mistake
    // Held here so that the mount, like the loop device below, lasts through both runs of the
    // program and goes when the test body ends.
    std::unique_ptr<support::TmpfsMount> mount{};
    std::unique_ptr<support::LoopDevice> loop{};
    std::string argument = "E:";
    // On a partitioned card, the image file: a fix may change its FAT
    // partition's bytes, and nothing else.
    std::string image_file{};

    std::string image(const std::string& mkfs_options = "", int kib = 1024) {
        card = scratch / "card.img";
        e2e::make_image(card, mkfs_options, kib);
        return card;
    }
    // truncate extends a new file without writing to it, and the part never written reads as
    // zeros.
    std::string zeros(int kib) {
        card = scratch / "card.img";
        support::shell("truncate -s " + std::to_string(kib) + "K " + support::shell_quoted(card));
        return card;
    }
    // `command` with CARD for the card's path; false when it fails.
    bool made_by(const std::string& command) {
        // Every CARD in the command is replaced by the quoted path. Text right after it joins the
        // same shell word, so CARDp1 names the first partition's node of a loop device.
        return support::shell(std::regex_replace(command, std::regex("CARD"), support::shell_quoted(card))).status == 0;
    }
    // Copies the path as it is now, so `card` must have its final value before this call.
    void map(const std::string& variable = "DOSDRIVE_E") { assignment = variable + "=" + card; }
    // Makes an MBR disk with both partitions and fills only the second. The first stays all zeros,
    // which is what the notice is expected to find there. It does not call map(), so that
    // partitioned_device() can first put a loop device in the image's place.
    bool partitioned() {
        zeros(8192);
        image_file = card;
        const std::string table = "label: dos\nstart=" + std::to_string(fat_partition_first) + ", size=" +
                                  std::to_string(fat_partition_sectors) + ", type=c\nstart=" +
                                  std::to_string(other_partition_first) + ", size=" +
                                  std::to_string(other_partition_sectors) + ", type=83\n";
        // The text fills the second partition to its last byte (8192 * 512 = 4,194,304 bytes), so
        // a format that ran past the first partition would change bytes that the test compares.
        if (!support::have_tool("sfdisk") || !made_by("printf '" + table + "' | sfdisk -q CARD") ||
            !made_by("yes other | head -c " + std::to_string(other_partition_sectors * 512) + " | dd of=CARD bs=512 "
                     "seek=" + std::to_string(other_partition_first) + " conv=notrunc status=none"))
            return false;
        return true;
    }
};

// One row of the table. The test calls `stage` first and then gives `notice` the card path that
// staging settled on, since the path is not known when the table is built.
struct Mistake {
    const char* what;
    const char* program;
    std::function<void(Stage&)> stage;
    int status;
    std::string output;  // a regular expression; REPORT(text) for a failure report
    std::function<std::string(const std::string& card)> notice;
    bool unprivileged = false;
    // A command of the notice, CARD for the card's path; one that maps the
    // drive is the run again.
    const char* fix = nullptr;
};

// GoogleTest finds this by its name and the argument's type, and prints the row's description in
// place of its raw bytes.
void PrintTo(const Mistake& m, std::ostream* out) { *out << m.what; }

// The address differs from build to build, so only its form is matched. The failure text goes into
// the expression unescaped, and the module is fixed, so this serves rows that run hardprep.
std::string report(const std::string& failure) {
    return "\r\n" + failure + " in module HARDPREP at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

// The name that the notices give for the user of an unprivileged run, looked up by number because
// systems name user 65534 differently.
std::string nobody() {
    const struct passwd* user = getpwuid(65534);
    return user ? user->pw_name : "uid 65534";
}

std::string unmapped(const std::string& why) {
    return "E: is not mapped to a card (" + why + "): set DOSDRIVE_E to the card's image file, device or mount "
           "point, such as DOSDRIVE_E=/dev/sdb1 (see man hardprep)\n";
}

// `target` is all that follows "mkfs.fat " in the notice, not just a path: it may hold options and
// a second command, and each CARD in it becomes the card's path, here without quotes.
std::string no_fat(const std::string& card, const std::string& found, const std::string& target = "CARD") {
    return "E: " + card + " holds no FAT file system (found: " + found + "): format it with mkfs.fat " +
           std::regex_replace(target, std::regex("CARD"), card) + ", which erases it\n";
}

std::string no_free_space(const std::string& card) {
    return "E: " + card + " had no free space, so DATA.FIL is empty: remove other files from the card, or format it "
           "anew, and run again\n";
}

// An image that this user may use as `mode` lets it.
std::function<void(Stage&)> image_of_mode(mode_t mode) {
    // chmod sets the mode exactly, whatever the umask was when the image was made. In the
    // unprivileged rows the tests run as root, so root owns the image and the other user gets only
    // the last digit: 0600 gives it nothing, 0644 reading only.
    return [mode](Stage& s) {
        s.image();
        chmod(s.card.c_str(), mode);
        s.map();
    };
}

void partitioned_image(Stage& s) {
    if (s.partitioned())
        s.map();
}

// A loop device whose partitions have nodes of their own, as a card
// reader's card has.
void partitioned_device(Stage& s) {
    // The Stage keeps the loop device, so it stays attached through both runs. If it cannot be
    // attached, nothing is mapped and the test skips.
    if (!s.partitioned() || !(s.loop = support::LoopDevice::attach(s.card)))
        return;
    // From here the notice and the fix name the device, while `image_file` still names the file
    // behind it, which the test reads to see what the fix changed.
    s.card = s.loop->path;
    // The result of partx is ignored. What counts is whether the partition's node, such as
    // /dev/loop0p1, exists afterwards.
    if (s.made_by("partx -a CARD 2>/dev/null; test -b CARDp1"))
        s.map();
}

// DATA.FIL and LOG.TXT, and DATA.FIL made to start in LOG.TXT's chain.
void cross_link(Stage& s) {
    // One sector per cluster keeps the chains easy to count: 3000 bytes of LOG.TXT take six
    // clusters and 400 bytes of DATA.FIL take one.
    const std::string card = s.image("-F 12 -s 1", 256);
    e2e::put_file(card, "LOG.TXT", std::string(3000, 'L'));
    e2e::put_file(card, "DATA.FIL", std::string(400, 'd'));
    e2e::FatImage fat = e2e::FatImage::of(card);
    // at(2) is the third cluster of LOG.TXT, so DATA.FIL's chain now runs through LOG.TXT's last
    // four clusters. The cluster it had before stays marked as used with no entry pointing to it.
    fat.set_first_cluster(data_fil, fat.chain(fat.first_cluster(log_txt)).at(2));
    // The change so far is only in memory; this puts it on the card.
    support::write_bytes(card, fat.bytes);
    s.map();
}

// LOG.TXT takes exactly the bytes that are free, so no cluster is left. The root directory of a
// FAT12 volume lies outside the clusters, so an entry for DATA.FIL still fits, and the run ends
// with status 0 and an empty file.
void full_card(Stage& s) {
    const std::string card = s.image("-F 12 -s 1", 64);
    e2e::put_file(card, "LOG.TXT", std::string(static_cast<size_t>(e2e::bytes_free(card)), 'L'));
    s.map();
}

// A mounted card whose file system has no room left: a small tmpfs, filled.
void full_mount(Stage& s) {
    s.card = s.scratch / "media";
    support::shell("mkdir " + support::shell_quoted(s.card));
    // Mounted before LOG.TXT is written, so that the file fills the tmpfs and not the scratch
    // directory beneath it.
    if (!(s.mount = support::TmpfsMount::mount(s.card, "size=64k")))
        return;
    // With no count, dd writes until the tmpfs refuses more. It is meant to fail, so its status is
    // not looked at.
    support::shell("dd if=/dev/zero of=" + support::shell_quoted(s.card + "/LOG.TXT") + " bs=4k 2>/dev/null");
    s.map();
}

// Each row is staged in a scratch directory of its own. A row without a fix ends once the first
// run's notice has been checked; a row with one must quote it exactly as the notice prints it,
// because the test looks for it there before it runs it.
const Mistake mistakes[] = {
    {"no drive variable at all", "hardprep",
     [](Stage& s) {
         // The user's mtools files are those of a home without any.
         if (support::shell("grep -iqs '^[[:space:]]*drive[[:space:]]*e:' /etc/mtools.conf").status != 0)
             s.assignment = "HOME=" + s.scratch.path();
     },
     68, report("Device unavailable"),
     [](const std::string&) { return unmapped("no DOSDRIVE_E, and no drive e: in the mtools configuration"); }},
    {"a card mapped to another letter", "hardprep",
     [](Stage& s) {
         // The card itself is good. Only the letter is wrong, as the run still asks for E:.
         s.image();
         s.map("DOSDRIVE_F");
     },
     68, report("Device unavailable"), [](const std::string&) { return unmapped("no DOSDRIVE_E; mapped: F:"); }},
    {"a lower-case variable", "hardprep",
     [](Stage& s) {
         s.image();
         // Environment names are case-sensitive, so this does not set DOSDRIVE_E.
         s.map("DOSDRIVE_e");
     },
     68, report("Device unavailable"),
     [](const std::string&) { return unmapped("DOSDRIVE_e is set, but the letter must be upper case"); }},
    {"an empty variable", "hardprep", [](Stage& s) { s.assignment = "DOSDRIVE_E="; }, 68,
     report("Device unavailable"), [](const std::string&) { return unmapped("DOSDRIVE_E is empty"); }},
    {"a zeroed image", "hardprep",
     [](Stage& s) {
         s.zeros(1024);
         s.map();
     },
     72, report("Disk-media error"),
     [](const std::string& card) { return no_fat(card, "only zeros, as on a card never formatted"); }, false,
     "mkfs.fat CARD"},
    {"an ext4 image", "hardprep",
     [](Stage& s) {
         s.zeros(1024);
         // If the tool is missing or fails, the drive stays unmapped and the row skips. The exFAT
         // and GPT rows work the same way.
         if (support::have_tool("mkfs.ext4") && s.made_by("mkfs.ext4 -q -F CARD 2>/dev/null"))
             s.map();
     },
     72, report("Disk-media error"), [](const std::string& card) { return no_fat(card, "an ext4 file system"); },
     false, "mkfs.fat CARD"},
    {"an exFAT image", "hardprep",
     [](Stage& s) {
         s.zeros(8192);
         if (support::have_tool("mkfs.exfat") && s.made_by("mkfs.exfat CARD"))
             s.map();
     },
     72, report("Disk-media error"), [](const std::string& card) { return no_fat(card, "an exFAT file system"); }},
    {"a GPT disk", "hardprep",
     [](Stage& s) {
         s.zeros(4096);
         if (support::have_tool("sfdisk") && s.made_by("echo 'label: gpt' | sfdisk -q CARD"))
             s.map();
     },
     72, report("Disk-media error"),
     [](const std::string& card) {
         return "E: " + card + " holds no FAT file system (found: a GPT partition table, whose partitions are not "
                "read): map the device of the card's FAT partition itself (such as /dev/sdb1) instead\n";
     }},
    {"a partitioned image with an unformatted FAT partition", "hardprep", partitioned_image, 72,
     report("Disk-media error"),
     [](const std::string& card) {
         // --offset counts sectors and the last number counts KiB: 6144 sectors * 512 / 1024 =
         // 3072. Without that size, mkfs.fat would take the rest of the file, the second partition
         // included.
         return "E: " + card + " (partition 1) holds no FAT file system (found: only zeros, as on a card never "
                "formatted): format it with mkfs.fat --offset=2048 " + card + " 3072, which erases it\n";
     },
     false, "mkfs.fat --offset=2048 CARD 3072"},
    {"a partitioned device with an unformatted FAT partition", "hardprep", partitioned_device, 72,
     report("Disk-media error"),
     [](const std::string& card) {
         // The partition has a node of its own, which sets both its start and its size, so the
         // command needs neither.
         return "E: " + card + " (partition 1) holds no FAT file system (found: only zeros, as on a card never "
                "formatted): format it with mkfs.fat " + card + "p1, which erases it\n";
     },
     false, "mkfs.fat CARDp1"},
    {"FAT32 with fewer clusters than FAT32 needs", "hardprep",
     [](Stage& s) {
         // 256 MiB is 524,288 sectors. Less 32 reserved sectors and two FATs of 512, that leaves
         // 523,232, and at 8 per cluster 65,404 clusters, 121 too few.
         s.image("-F 32 -s 8 2>/dev/null", 256 * 1024);
         s.map();
     },
     72, report("Disk-media error"),
     [](const std::string& card) {
         return no_fat(card, "a FAT32 file system of 65,404 clusters, where FAT32 needs at least 65,525",
                       "-F 16 CARD (or keep FAT32 with fewer sectors per cluster: mkfs.fat -F 32 -s 4 CARD)");
     },
     false, "mkfs.fat -F 16 CARD"},
    {"FAT32 of 32 KiB clusters with too few of them", "hardprep",
     [](Stage& s) {
         // 2 GiB at 64 sectors per cluster gives 65,536 clusters before the reserved sectors and
         // FATs are taken off, so the volume misses the limit by only 7. This row runs the
         // notice's second command, which keeps FAT32; the row above runs the first.
         s.image("-F 32 -s 64 2>/dev/null", 2 * 1024 * 1024);
         s.map();
     },
     72, report("Disk-media error"),
     [](const std::string& card) {
         return no_fat(card, "a FAT32 file system of 65,518 clusters, where FAT32 needs at least 65,525",
                       "-F 16 CARD (or keep FAT32 with fewer sectors per cluster: mkfs.fat -F 32 -s 32 CARD)");
     },
     false, "mkfs.fat -F 32 -s 32 CARD"},
    {"an image's path as the argument", "sramprep",
     [](Stage& s) {
         s.image("-F 12 -s 1", 64);
         s.map();
         // The drive is mapped as well, so the argument is the only mistake. Running again with
         // "E:" is then the whole fix.
         s.argument = s.card;
     },
     2, R"([\s\S]+)",
     [](const std::string& card) {
         return usage_screens::linux_notice("sramprep", card) + "\n";
     },
     false, "DOSDRIVE_E=CARD sramprep E:"},
    {"a volume larger than its image", "hardprep",
     [](Stage& s) {
         s.image();
         // The boot sector still describes 1024 KiB, but the file now ends at 512 KiB. The fix
         // formats the file at its new size.
         if (s.made_by("truncate -s 512K CARD"))
             s.map();
     },
     72, report("Disk-media error"),
     [](const std::string& card) {
         return "E: " + card + ": the FAT file system is damaged: it claims more sectors than the card or its "
                "partition holds (an image cut short?); see what fsck.fat -n " + card + " finds, or format it anew "
                "with mkfs.fat " + card + "\n";
     },
     false, "mkfs.fat CARD"},
    {"a DATA.FIL that shares clusters with another file", "hardprep", cross_link, 72, report("Disk-media error"),
     [](const std::string& card) {
         return "E: " + card + ": the FAT file system is damaged (clusters that two entries share, or a broken "
                "chain): repair it with fsck.fat -a " + card + "\n";
     },
     false, "fsck.fat -a CARD"},
    {"an image this user may not open", "hardprep",
     image_of_mode(0600),
     70, report("Permission denied"),
     [](const std::string& card) {
         return "E: " + card + ": permission denied: this user (" + nobody() + ") may not open it; run as root, "
                "or ask its owner (root) to give this user permission to read and write it\n";
     },
     true},
    {"an image of the disk group this user may not open", "hardprep",
     [](Stage& s) {
         s.image();
         // A system without a disk group fails at getent, and the row skips. Mode 0660 leaves the
         // group as the way in that the notice should suggest.
         if (s.made_by("getent group disk >/dev/null && chgrp disk CARD && chmod 0660 CARD"))
             s.map();
     },
     70, report("Permission denied"),
     [](const std::string& card) {
         return "E: " + card + ": permission denied: this user (" + nobody() + ") may not open it; run as root, "
                "or join the disk group (as root: usermod -aG disk " + nobody() + ", then log in again)\n";
     },
     true},
    {"an image this user may only read", "hardprep",
     image_of_mode(0644),
     70, report("Permission denied"),
     [](const std::string& card) {
         return "E: " + card + ": this user (" + nobody() + ") may read it but not write it, so the card counts "
                "as write-protected; run as root, or ask its owner (root) to give this user permission to read and "
                "write it\n";
     },
     true},
    {"a read-only image of another owner", "hardprep",
     image_of_mode(0444),
     70, report("Permission denied"),
     [](const std::string& card) {
         return "E: " + card + " is read-only: the card is write-protected (it has no write permission bit, which "
                "only root may give it); run as root, or ask root to give this user permission to write it\n";
     },
     true},
    {"a read-only image, as root", "hardprep",
     image_of_mode(0444),
     70, report("Permission denied"),
     [](const std::string& card) {
         // Root can open a file whatever its mode, so the refusal expected here comes from the
         // missing write bits and not from the host. The fix is therefore chmod, not another user.
         return "E: " + card + " is read-only: the card is write-protected (it has no write permission bit; chmod "
                "u+w " + card + " gives it one)\n";
     },
     false, "chmod u+w CARD"},
    {"a full card", "sramprep", full_card, 0, "\r\nWriting sector 1  2 ", no_free_space},
    {"a full mounted card", "sramprep", full_mount, 0, "\r\nWriting sector 1  2 ",
     [](const std::string& card) {
         // Two notices in this order, one line each: the kind of file system, then the lack of
         // room.
         return "E: " + card + " is a tmpfs file system, not a FAT card; the logger reads FAT cards only\n" +
                no_free_space(card);
     }},
    {"a card with a volume label", "hardprep",
     [](Stage& s) {
         // The label does not stop the run: it ends with status 0 and only the notice tells of it.
         s.image("-n LOGGER");
         s.map();
     },
     0, "",
     [](const std::string& card) {
         return "E: " + card + " has the volume label \"LOGGER\", which the logger's cards should not have: "
                "remove it with mlabel -c -i " + card + " ::\n";
     },
     false, "mlabel -c -i CARD ::"},
};

class MistakeNotice : public ::testing::TestWithParam<Mistake> {
protected:
    // GTEST_SKIP returns from SetUp, and GoogleTest then does not run the test body.
    void SetUp() override {
        for (const char* tool : {"mkfs.fat", "fsck.fat", "mcopy", "mlabel"})
            if (!support::have_tool(tool))
                GTEST_SKIP() << "dosfstools and mtools are needed";
    }
    support::ScratchDir scratch;
};

TEST_P(MistakeNotice, GivesTheNoticeThatNamesTheFix) {
    const Mistake& m = GetParam();
    Stage stage{scratch};
    m.stage(stage);
    // Checked before any run, since without an assignment the program would fail for a reason
    // other than the staged one.
    if (stage.assignment.empty())
        GTEST_SKIP() << "this machine cannot stage " << m.what;
    if (m.unprivileged && geteuid() != 0)
        GTEST_SKIP() << "runs as another user only when the tests run as root";

    const e2e::Finished run = e2e::run_built(scratch, m.program, stage.argument, stage.assignment, m.unprivileged);

    EXPECT_EQ(run.status, m.status);
    // regex_match needs the whole output to fit, so anything extra before or after the expected
    // text fails the test.
    EXPECT_TRUE(std::regex_match(run.output, std::regex(m.output))) << ::testing::PrintToString(run.output);
    // Compared as exact text, so a second message on standard error fails the test too.
    EXPECT_EQ(run.errors, m.notice(stage.card));
    if (!m.fix)
        return;
    // Put in without quotes, as the notice prints the path. The command that is run goes through
    // made_by(), which quotes it.
    const std::string fix = std::regex_replace(m.fix, std::regex("CARD"), stage.card);
    ASSERT_NE(run.errors.find(fix), std::string::npos) << "the notice names another fix";
    // Read after the first run and before the fix, so that a difference can only come from what
    // follows. It stays empty for a card without partitions, which turns the comparison off.
    const std::vector<uint8_t> before =
        stage.image_file.empty() ? std::vector<uint8_t>{} : support::read_bytes(stage.image_file);
    // fsck.fat ends with status 1 when it has repaired the card.
    if (!std::string_view(m.fix).starts_with("DOSDRIVE_"))
        stage.made_by(std::string(m.fix) + " >/dev/null 2>&1");
    if (!before.empty()) {
        const std::vector<uint8_t> after = support::read_bytes(stage.image_file);
        // Must hold before the comparisons below: std::equal takes only the start of the second
        // range and would read past its end if `before` were shorter.
        ASSERT_EQ(after.size(), before.size());
        // The FAT partition covers bytes 1,048,576 up to 4,194,304. The fix may change those; all
        // before and after them must stay.
        constexpr auto first = static_cast<std::ptrdiff_t>(fat_partition_first * 512);
        constexpr auto end = static_cast<std::ptrdiff_t>((fat_partition_first + fat_partition_sectors) * 512);
        EXPECT_TRUE(std::equal(after.begin(), after.begin() + first, before.begin()))
            << "the fix changed the partition table";
        EXPECT_TRUE(std::equal(after.begin() + end, after.end(), before.begin() + end))
            << "the fix changed another partition";
    }
    // "E:" and not stage.argument: in the row that passes an image's path, this run is itself the
    // fix.
    const e2e::Finished again = e2e::run_built(scratch, m.program, "E:", stage.assignment, m.unprivileged);
    EXPECT_EQ(again.status, 0) << again.output;
    // Empty means that the fix cured the mistake and brought no new notice. For the card with a
    // label this is the check that counts, as its first run ended with status 0 too.
    EXPECT_EQ(again.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Table, MistakeNotice, ::testing::ValuesIn(mistakes), support::CaseName());

}  // namespace
