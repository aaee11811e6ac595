// mtools files against mtools itself: for each file, `mdir E:` with
// MTOOLSRC naming it, and HARDPREP E: with the same environment. Where mdir
// lists a card, HARDPREP leaves DATA.FIL on that card and on no other;
// where mdir refuses, HARDPREP fails, says why on standard error and
// changes no card.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace {

// "@" in a file stands for the scratch directory that holds the cards.
struct OracleCase {
    // PrintTo writes this text, so a failing case shows in words what its file describes.
    const char* name;
    // Kept with its placeholder; placed() fills in "@" just before the text is written. "~",
    // "$CARDS" and "${CARDS}" stay as they are, since expanding them from HOME and CARDS is part
    // of what each reader is tested on.
    std::string file;
    // mtools 4.0.32 reads no partition ("Big disks not supported on this
    // architecture"); where it says so, the same volume through its offset.
    std::string through_offset = "";
};

void PrintTo(const OracleCase& c, std::ostream* out) { *out << c.name; }

// Debian's /etc/mtools.conf, whose floppy drives no test machine has.
const std::string debian_defaults = "drive a: file=\"/dev/fd0\" exclusive\ndrive b: file=\"/dev/fd1\" exclusive\n"
                                    "drive m: file=\"/var/lib/dosemu/hdimage.first\" partition=1 offset=128\n"
                                    "drive n: file=\"/var/lib/dosemu/fdimage\"\n";

// No case states its expected result: mdir's answer, taken at run time, decides whether HARDPREP
// has to succeed and on which card. A new case therefore needs only a name and a file, plus the
// offset form if it names a partition that holds a volume.
const OracleCase oracle_cases[] = {
    {"a card image", "drive e: file=\"@/card1.img\"\n"},
    {"a card image with the open flags", "drive e: file=\"@/card1.img\" exclusive sync\n"},
    {"the home directory", "drive e: file=\"~/card1.img\"\n"},
    {"a variable", "drive e: file=\"$CARDS/card2.img\"\n"},
    {"a variable in braces", "drive e: file=\"${CARDS}/card2.img\"\n"},
    {"a variable that is not set", "drive e: file=\"$NOT_SET/card1.img\"\n"},
    {"next to Debian's floppy drives", debian_defaults + "drive e: file=\"@/card1.img\"\n"},
    {"the second description where the first is missing",
     "drive e: file=\"@/missing.img\"\ndrive e: file=\"@/card2.img\"\n"},
    {"the second description where the first holds no FAT",
     "drive e: file=\"@/zeros.img\"\ndrive e: file=\"@/card2.img\"\n"},
    {"the second description where the first is a directory",
     "drive e: file=\"@/folder\"\ndrive e: file=\"@/card2.img\"\n"},
    {"the second description where the first is a whole disk",
     "drive e: file=\"@/disk.img\"\ndrive e: file=\"@/card2.img\"\n"},
    {"the second description where the first partition is empty",
     "drive e: file=\"@/disk.img\" partition=3\ndrive e: file=\"@/card2.img\"\n"},
    {"the second description past a partition beyond the four",
     "drive e: file=\"@/card1.img\" partition=5\ndrive e: file=\"@/card2.img\"\n"},
    {"a description put first", "drive e: file=\"@/card1.img\"\n+drive e: file=\"@/card2.img\"\n"},
    {"a description put last", "drive e: file=\"@/missing.img\"\ndrive+ e: file=\"@/card2.img\"\n"},
    {"an offset", "drive e: file=\"@/disk.img\" offset=0x100000\n"},
    {"a partition", "drive e: file=\"@/disk.img\" partition=2\n",
     "drive e: file=\"@/disk.img\" offset=1048576\n"},
    {"a partition of a Linux type", "drive e: file=\"@/disk.img\" partition=1\n",
     "drive e: file=\"@/disk.img\" offset=5242880\n"},
    {"an offset with a unit, which mtools drops", "drive e: file=\"@/disk.img\" offset=1024k\n"},
    {"an unquoted file", "drive e: file=@/card1.img\n"},
    {"an offset that is no number", "drive e: file=\"@/card1.img\" offset=x\n"},
    {"an offset of 4 GiB", "drive e: file=\"@/card1.img\" offset=4294967296\n"},
    {"a keyword mtools does not know", "drive e: file=\"@/card1.img\" readonly\n"},
    {"a broken line in another drive", "drive a: file=/dev/fd0\ndrive e: file=\"@/card1.img\"\n"},
    {"a carriage return", "drive e: file=\"@/card1.img\"\r\n"},
    {"a line too long", "drive e: file=\"@/card1.img\"   " + std::string(240, ' ') + "\n"},
    {"a partition beyond the four", "drive e: file=\"@/card1.img\" partition=5\n"},
    {"a partition of a card without a table", "drive e: file=\"@/card1.img\" partition=1\n"},
    {"only a missing card", "drive e: file=\"@/missing.img\"\n"},
    {"only a whole disk", "drive e: file=\"@/disk.img\"\n"},
    {"no drive E", "drive f: file=\"@/card1.img\"\n"},
};

std::string placed(std::string text, const std::string& directory) {
    // The search resumes behind the inserted directory, so an "@" in the directory's own name is
    // not replaced again. With "/tmp/x", an "@" found at 15 makes the next search start at 21.
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + directory.size()))
        text.replace(at, 1, directory);
    return text;
}

// The serial number is how the test knows which volume mdir opened, whatever path, offset or
// partition led there. A listing without one gives nullopt.
std::optional<std::string> serial_in(const std::string& listing) {
    std::smatch match;
    if (!std::regex_search(listing, match, std::regex("Volume Serial Number is ([0-9A-F]{4}-[0-9A-F]{4})")))
        return std::nullopt;
    // Group 1 is the number alone, such as "2222-2222", in the form that volumes() uses for its
    // keys.
    return match[1].str();
}

// GoogleTest builds a new fixture for each case, so a DATA.FIL left by one run can't be taken for
// the work of another.
class MtoolsOracle : public ::testing::TestWithParam<OracleCase> {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so no cards are made and the test body doesn't run when a
        // tool is absent.
        for (const char* tool : {"mkfs.fat", "mdir", "sfdisk"})
            if (!support::have_tool(tool))
                GTEST_SKIP() << "dosfstools, mtools and fdisk are needed";
        make_cards();
    }

    // Two card images, a file of zeros, a directory, and a disk whose
    // partition 1 (type 83h, Linux) and 2 (type 0Ch) hold FAT volumes.
    void make_cards() {
        const std::string q = support::shell_quoted(scratch.path());
        // sfdisk counts in sectors of 512 bytes: partition 1 starts at 10240 * 512 = 5242880 and
        // partition 2 at 2048 * 512 = 1048576, the offsets used in the cases and in volumes().
        // Partition 1 lies behind partition 2 on the disk, so a reader that goes by position
        // instead of table order finds the wrong serial number. Each has 4096 sectors, which are
        // the 2048 KiB given to mkfs.fat.
        const support::ShellResult made =
            support::shell("cd " + q +
                           " && mkfs.fat -C -i 11111111 card1.img 1024 && mkfs.fat -C -i 22222222 card2.img 1024 && "
                           "head -c 65536 /dev/zero > zeros.img && mkdir folder && truncate -s 12M disk.img && "
                           "printf 'label: dos\\nstart=10240, size=4096, type=83\\nstart=2048, size=4096, type=c\\n' | "
                           "sfdisk -q disk.img && mkfs.fat --offset 10240 -i 33333333 disk.img 2048 && "
                           "mkfs.fat --offset 2048 -i 44444444 disk.img 2048");
        // The commands are joined by "&&", so the status covers them all. A fatal failure here
        // during SetUp also keeps the test body from running.
        ASSERT_EQ(made.status, 0) << made.output;
    }

    // What mdir E: shows with the file as MTOOLSRC.
    support::ShellResult mdir(const std::string& file) {
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before mdir reads it. A second call overwrites the first call's file.
        std::ofstream(scratch / "oracle.rc", std::ios::binary) << placed(file, scratch.path());
        return support::shell("cd " + support::shell_quoted(scratch.path()) +
                              " && HOME=" + support::shell_quoted(scratch.path()) +
                              " CARDS=" + support::shell_quoted(scratch.path()) + " MTOOLSRC=oracle.rc mdir E:");
    }

    // The cards, named by their serial numbers, and where each one is.
    std::vector<std::pair<std::string, std::string>> volumes() const {
        // "@@" and a byte offset is the mtools way to name a volume inside an image. Both
        // partitions share disk.img, so only the offset tells them apart.
        return {{"1111-1111", scratch / "card1.img"},
                {"2222-2222", scratch / "card2.img"},
                {"3333-3333", scratch / "disk.img@@5242880"},
                {"4444-4444", scratch / "disk.img@@1048576"}};
    }

    support::ScratchDir scratch;
};

TEST_P(MtoolsOracle, TheProgramSeesTheDriveThatMdirSees) {
    const OracleCase& c = GetParam();
    support::ShellResult listed = mdir(c.file);
    // Only mdir gets the offset form. The program is still given c.file below, so its own reading
    // of the partition is what gets compared.
    if (listed.output.find("Big disks not supported") != std::string::npos && !c.through_offset.empty())
        listed = mdir(c.through_offset);
    const std::optional<std::string> serial = listed.status == 0 ? serial_in(listed.output) : std::nullopt;
    // A listing that succeeds without a serial number would otherwise pass for a refusal and send
    // the case into the wrong branch.
    ASSERT_EQ(listed.status == 0, serial.has_value()) << listed.output;
    std::ofstream(scratch / "program.rc", std::ios::binary) << placed(c.file, scratch.path());
    // The images are read after mdir has run and before the program starts, so a difference later
    // can come only from the program's run.
    const std::string disk_before = support::read_text(scratch / "disk.img");
    const std::string card1_before = support::read_text(scratch / "card1.img");
    const std::string card2_before = support::read_text(scratch / "card2.img");

    e2e::ProgramRun run;
    run.arguments = {"E:"};
    // HOME and CARDS have the values that mdir() sets, so "~" and "$CARDS" lead both programs to
    // the same cards.
    run.environment = {"HOME=" + scratch.path(), "CARDS=" + scratch.path(), "MTOOLSRC=" + scratch / "program.rc"};
    run.working_directory = scratch.path();
    const e2e::ProgramResult result = e2e::run_program(e2e::built_program("hardprep"), run);

    if (serial) {
        EXPECT_EQ(result.exit_status, 0) << "mdir:\n"
                                         << listed.output << "hardprep:\n"
                                         << result.output << result.errors;
        for (const auto& [volume_serial, where] : volumes()) {
            SCOPED_TRACE(where);
            // Checks both directions at once: an empty DATA.FIL must be on the volume mdir listed
            // and must not be on the other three. If mdir showed 2222-2222, size 0 is right for
            // card2.img and wrong for card1.img.
            EXPECT_EQ(e2e::file_size(where, "DATA.FIL") == 0, volume_serial == *serial);
        }
    } else {
        EXPECT_NE(result.exit_status, 0) << "mdir:\n" << listed.output;
        // A letter that no file describes is a drive that does not exist, as on DOS.
        if (c.file.find("drive e:") != std::string::npos) {
            // The case "no drive E" describes only drive f, so it must fail but may do so without
            // a message.
            EXPECT_NE(result.errors, "") << "no notice";
        }
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print the images, 12 MiB for this
        // one, on a failure.
        EXPECT_TRUE(support::read_text(scratch / "disk.img") == disk_before);
        EXPECT_TRUE(support::read_text(scratch / "card1.img") == card1_before);
        EXPECT_TRUE(support::read_text(scratch / "card2.img") == card2_before);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MtoolsOracle, ::testing::ValuesIn(oracle_cases), support::CaseName{});

// Only the drive that the command line names is opened, among Debian's
// floppy drives too: their devices are not even looked at for E:.
TEST(MtoolsDrives, OnlyTheNamedDriveIsOpened) {
    if (!support::have_tool("strace") || !support::have_tool("mkfs.fat"))
        GTEST_SKIP() << "strace and dosfstools are needed";
    support::ScratchDir scratch;
    e2e::make_image(scratch / "card.img", "", 1024);
    std::ofstream(scratch / "rc") << debian_defaults << "drive e: file=\"" << scratch / "card.img" << "\"\n";
    // The names are looked for as plain substrings of the trace, so each must be distinctive
    // enough not to turn up in another path.
    const struct {
        const char* drive;
        const char* opened;
        std::vector<const char*> untouched;
    } runs[] = {{"E:", "card.img", {"/dev/fd0", "/dev/fd1", "hdimage", "fdimage"}},
                {"A:", "/dev/fd0", {"/dev/fd1", "card.img", "hdimage", "fdimage"}}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.drive);
        // "%file" traces the system calls that take a file name, so a mere stat of another drive's
        // device shows up as well as an open. "-f" includes child processes. The exit status isn't
        // checked: for A: it is enough that /dev/fd0 was tried, even where no such device exists.
        const support::ShellResult traced = support::shell(
            "HOME=" + support::shell_quoted(scratch.path()) + " MTOOLSRC=" + support::shell_quoted(scratch / "rc") +
            " strace -f -qq -e trace=%file -o " + support::shell_quoted(scratch / "trace") + " " +
            support::shell_quoted(e2e::built_program("hardprep")) + " " + r.drive + " </dev/null >/dev/null");
        const std::string trace = support::read_text(scratch / "trace");
        // Without this check an empty trace would satisfy the loop below.
        EXPECT_NE(trace.find(r.opened), std::string::npos) << trace;
        for (const char* other : r.untouched)
            EXPECT_EQ(trace.find(other), std::string::npos) << other << " in\n" << trace;
    }
}

}  // namespace
