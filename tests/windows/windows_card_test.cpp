// The Windows programs on a card under Wine: a drive letter that stands
// for a mounted card, filled to its last free byte as the Linux program
// fills the same kind of mount; a letter with no drive; a card image that
// DOSDRIVE_ names by a Windows path; a write-protected card, and an image
// with the read-only attribute; the usage screens, byte for byte as the
// Linux programs write them; card images with a user's mistakes, whose
// notices name Windows' own tools.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <regex>
#include <string>

#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/tmpfs_mount.h"
#include "tests/windows/wine_prefix.h"

namespace windows_tests {
namespace {

constexpr int device_unavailable = 68;
constexpr int write_protected = 70;

// A missing file gives -1, which keeps it apart from an empty one: hardprep must leave DATA.FIL at
// 0 bytes, not delete it.
long size_of(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? static_cast<long>(status.st_size) : -1;
}

class WindowsCard : public ::testing::Test {
protected:
    // A skip returns from here with `prefix` still null, and GoogleTest then doesn't run the test
    // body, so the bodies use `prefix` without a check.
    void SetUp() override {
        if (const std::string why = why_skipped(); !why.empty())
            GTEST_SKIP() << why;
        prefix = std::make_unique<WinePrefix>(scratch);
    }
    // A 1 MiB tmpfs in the scratch directory, mounted for the test's life.
    std::string mounted_card(const std::string& name) {
        // An empty result means that the mount failed, and the caller skips its test. After a
        // success `mounts.back()` is this card's mount until the next call.
        const std::string directory = scratch / name;
        support::shell("mkdir -p " + support::shell_quoted(directory));
        mounts.push_back(support::TmpfsMount::mount(directory, "size=1m"));
        if (!mounts.back())
            return "";
        return directory;
    }
    e2e::ProgramResult run_linux(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& environment = {}) {
        e2e::ProgramRun run;
        run.arguments = arguments;
        run.environment = environment;
        return e2e::run_program(e2e::built_program(program), run);
    }
    // Members are destroyed from the last to the first: the mounts go, then the prefix stops its
    // Wine server, and the scratch directory that holds them both goes last.
    support::ScratchDir scratch;
    std::unique_ptr<WinePrefix> prefix;
    std::vector<std::unique_ptr<support::TmpfsMount>> mounts;
};

TEST_F(WindowsCard, FillsTheDriveToTheLastFreeByteAsTheLinuxProgramDoesThenHardprepEmptiesIt) {
    const std::string windows_card = mounted_card("windows-card");
    const std::string linux_card = mounted_card("linux-card");
    if (windows_card.empty() || linux_card.empty())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // Both programs get the same argument, E:, so their output can be compared: Wine finds the
    // card through this link, the Linux program through DOSDRIVE_E.
    prefix->map_drive('E', windows_card);

    const e2e::ProgramResult windows = run_windows(*prefix, "sramprep", {"E:"});
    const e2e::ProgramResult linux = run_linux("sramprep", {"E:"}, {"DOSDRIVE_E=" + linux_card});
    EXPECT_EQ(windows.exit_status, 0) << windows.errors;
    EXPECT_EQ(linux.exit_status, 0) << linux.errors;
    // The mount's whole 1 MiB, 1048576 bytes. This fixed size also gives the next comparison its
    // worth, since two missing files would agree at -1.
    EXPECT_EQ(size_of(windows_card + "/DATA.FIL"), 1 << 20);
    EXPECT_EQ(size_of(windows_card + "/DATA.FIL"), size_of(linux_card + "/DATA.FIL"));
    // EXPECT_TRUE keeps a failure short, where EXPECT_EQ would print both streams in full.
    EXPECT_TRUE(windows.output == linux.output) << "the stream bytes differ from the Linux program's";
    EXPECT_EQ(windows.errors, "");

    // Each card still holds the DATA.FIL of its own sramprep run, so both hardprep runs start from
    // the same state.
    const e2e::ProgramResult emptied = run_windows(*prefix, "hardprep", {"E:"});
    EXPECT_EQ(emptied.exit_status, 0) << emptied.errors;
    EXPECT_EQ(size_of(windows_card + "/DATA.FIL"), 0);
    EXPECT_EQ(emptied.output, run_linux("hardprep", {"E:"}, {"DOSDRIVE_E=" + linux_card}).output);
}

TEST_F(WindowsCard, ALetterWithNoDriveIsDeviceUnavailableWithANoticeOfTheFix) {
    // Q: is neither mapped in the prefix nor named by a DOSDRIVE_ variable here. The DOS message
    // is expected in the output, the advice on its own in the errors.
    const e2e::ProgramResult result = run_windows(*prefix, "sramprep", {"Q:"});
    EXPECT_EQ(result.exit_status, device_unavailable);
    EXPECT_NE(result.output.find("Device unavailable"), std::string::npos) << result.output;
    EXPECT_EQ(result.errors,
              "Q: is no drive of this PC: put the card into its reader and give the reader's letter, or set "
              "DOSDRIVE_Q to a card image file or a directory, such as DOSDRIVE_Q=C:\\cards\\card.img, and run "
              "sramprep again\n");
}

TEST_F(WindowsCard, AnImageThatDosdriveNamesByAWindowsPathIsFilledAsFsckAndMtoolsSeeIt) {
    if (!support::have_tool("mkfs.fat") || !support::have_tool("mdir"))
        GTEST_SKIP() << "dosfstools and mtools are needed";
    const std::string image = scratch / "card.img";
    e2e::make_image(image, "-F 12 -s 1", 256);
    // Taken before the run, because the program uses this space up: DATA.FIL must grow to exactly
    // this many bytes and leave 0 free.
    const long free_before = e2e::bytes_free(image);
    const e2e::ProgramResult result = run_windows(*prefix, "sramprep", {"F:"}, {"DOSDRIVE_F=" + windows_path(image)});
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(e2e::file_size(image, "DATA.FIL"), free_before);
    EXPECT_EQ(e2e::bytes_free(image), 0);
    // The second check runs only when the first fails, to put its output into the message.
    EXPECT_EQ(e2e::check_volume(image).status, 0) << e2e::check_volume(image).output;
}

// The image opens for reading only, so the FAT drive is a write-protected card.
TEST_F(WindowsCard, AnImageOnAReadOnlyMountIsAWriteProtectedCard) {
    if (!support::have_tool("mkfs.fat"))
        GTEST_SKIP() << "dosfstools are needed";
    const std::string card = mounted_card("read-only");
    if (card.empty())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // The image has to be written while the mount still takes writes, so the remount comes after
    // it.
    e2e::make_image(card + "/card.img", "-F 12 -s 1", 64);
    ASSERT_TRUE(mounts.back()->remount_read_only());
    const e2e::ProgramResult result =
        run_windows(*prefix, "hardprep", {"F:"}, {"DOSDRIVE_F=" + windows_path(card + "/card.img")});
    EXPECT_EQ(result.exit_status, write_protected) << result.output << result.errors;
    EXPECT_NE(result.errors.find("opens for reading only"), std::string::npos) << result.errors;
}

// The read-only attribute alone protects an image, though the system lets
// this user (root, under Wine) write the file: Wine gives the attribute to
// a file without write permission bits. Neither program changes a byte.
TEST_F(WindowsCard, AnImageWithTheReadOnlyAttributeIsAWriteProtectedCard) {
    if (!support::have_tool("mkfs.fat"))
        GTEST_SKIP() << "dosfstools are needed";
    const std::string image = scratch / "card.img";
    e2e::make_image(image, "-F 12 -s 1", 64);
    ASSERT_EQ(::chmod(image.c_str(), 0444), 0);
    const std::vector<uint8_t> before = support::read_bytes(image);
    for (const std::string program : {"hardprep", "sramprep"}) {
        SCOPED_TRACE(program);
        const e2e::ProgramResult result =
            run_windows(*prefix, program, {"F:"}, {"DOSDRIVE_F=" + windows_path(image)});
        EXPECT_EQ(result.exit_status, write_protected) << result.output << result.errors;
        EXPECT_NE(result.errors.find("opens for reading only"), std::string::npos) << result.errors;
        EXPECT_TRUE(support::read_bytes(image) == before) << "the image was written";
    }
}

class WindowsUsage : public WindowsCard, public ::testing::WithParamInterface<std::string> {};

// The Linux programs add a line on standard error of how to map a card.
TEST_P(WindowsUsage, IsByteForByteTheLinuxProgramsScreen) {
    const e2e::ProgramResult windows = run_windows(*prefix, GetParam(), {});
    const e2e::ProgramResult linux = run_linux(GetParam(), {});
    EXPECT_EQ(windows.exit_status, linux.exit_status);
    EXPECT_EQ(windows.output, linux.output);
    EXPECT_EQ(windows.errors, "");
}

// A card image with a mistake on it, named by a Windows path: the notice
// names Windows' tools, never a command of Linux.
struct Mistake {
    const char* what;
    const char* command;  // makes CARD
    int status;
};

void PrintTo(const Mistake& m, std::ostream* out) { *out << m.what; }

class WindowsMistake : public WindowsCard, public ::testing::WithParamInterface<Mistake> {};

TEST_P(WindowsMistake, GetsANoticeThatNamesNoLinuxCommand) {
    for (const char* tool : {"mkfs.fat", "sfdisk", "truncate"})
        if (!support::have_tool(tool))
            GTEST_SKIP() << tool << " is needed";
    const std::string card = scratch / "card.img";
    const std::string command = std::regex_replace(GetParam().command, std::regex("CARD"), support::shell_quoted(card));
    ASSERT_EQ(support::shell(command + " >/dev/null 2>&1").status, 0) << command;
    const e2e::ProgramResult result = run_windows(*prefix, "hardprep", {"F:"}, {"DOSDRIVE_F=" + windows_path(card)});
    EXPECT_EQ(result.exit_status, GetParam().status) << result.errors;
    EXPECT_NE(result.errors, "");
    for (const char* linux_word : {"mkfs", "fsck", "fatlabel", "mlabel", "chmod", "sudo", "fdisk", "/dev/", "man "})
        EXPECT_EQ(result.errors.find(linux_word), std::string::npos) << result.errors;
}

INSTANTIATE_TEST_SUITE_P(Table, WindowsMistake, ::testing::Values(
    Mistake{"zeros", "truncate -s 1M CARD", 72},
    Mistake{"FAT32 of too few clusters", "mkfs.fat -C -F 32 -s 8 CARD 262144", 72},
    Mistake{"a partition left unformatted", "truncate -s 4M CARD && echo 'start=2048, type=c' | sfdisk -q CARD", 72},
    Mistake{"a volume past its image", "mkfs.fat -C CARD 1024 && truncate -s 512K CARD", 72},
    // Partition 1 made to run into partition 2: its length field becomes 32768.
    Mistake{"partitions that overlap",
            "truncate -s 24M CARD && printf 'start=2048, size=16384, type=c\\nstart=18432, type=83\\n' | sfdisk -q "
            "CARD && printf '\\000\\200\\000\\000' | dd of=CARD bs=1 seek=458 conv=notrunc status=none",
            72},
    Mistake{"a volume label", "mkfs.fat -C -n LOGGER CARD 1024", 0}),
    support::CaseName());

// The program's name becomes the end of the test's name, which GoogleTest limits to letters,
// digits and underscores; a name with a hyphen would need converting here.
INSTANTIATE_TEST_SUITE_P(Programs, WindowsUsage, ::testing::Values("sramprep", "hardprep"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace windows_tests
