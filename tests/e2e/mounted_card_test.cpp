// The built programs on a mounted card (a directory drive) that is changed
// under them or was set up to lead the run elsewhere: the card unmounted
// right after the start-up checks, a DATA.FIL that is another name of a
// file or has a file mounted on it, and a user-space FAT that answers EPERM
// when it is full. Nothing outside the card's own DATA.FIL is written.

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "pc/posix/file_descriptor.h"
#include "tests/support/command_mount.h"
#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/tmpfs_mount.h"
#include "tests/support/write_stop.h"

namespace e2e {
namespace {

using support::shell_quoted;

constexpr int access_failure = 75;  // "Path/File access error"

const char* const programs[] = {"hardprep", "sramprep"};

ProgramRun run_on(const std::string& card) {
    ProgramRun run;
    run.arguments = {"E:"};
    run.environment = {"DOSDRIVE_E=" + card};
    run.time_limit_seconds = 30;
    return run;
}

// Names, modes, times and contents of everything under `root`.
std::string state_of(const std::string& root) {
    const std::string quoted = shell_quoted(root);
    return support::shell("ls -lR --time-style=full-iso " + quoted + "; find " + quoted + " -type f -exec md5sum {} +")
        .output;
}

// The run stops once it holds the card's lock, and the card is unmounted
// then: the run goes on with the card it checked, which the test still
// holds, and writes nothing in the directory that the mount leaves bare.
// That directory lies on a small tmpfs of its own, standing for the host's
// own file system.
class UnmountedAfterTheChecks : public ::testing::TestWithParam<const char*> {};

TEST_P(UnmountedAfterTheChecks, TheRunWritesTheCardItCheckedAndNothingUnderTheMountPoint) {
    support::ScratchDir scratch;
    const auto host = support::TmpfsMount::mount(scratch.path(), "size=1m");
    if (!host)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string card = scratch / "card";
    ASSERT_EQ(mkdir(card.c_str(), 0777), 0);
    const auto mounted = support::TmpfsMount::mount(card, "size=256k");
    ASSERT_TRUE(mounted);
    support::write_text(card + "/NOTES.TXT", "field notes");
    const pc::posix::OwnedFd held(open(card.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(held.valid());
    ProgramRun run = run_on(card);
    const std::vector<std::string> stop = support::WriteStop{card, 0, false, "", true}.environment();
    run.environment.insert(run.environment.end(), stop.begin(), stop.end());

    StartedProgram program(built_program(GetParam()), run);
    ASSERT_TRUE(support::wait_until_stopped(program.pid()));
    ASSERT_EQ(umount2(card.c_str(), MNT_DETACH), 0);
    ASSERT_EQ(kill(program.pid(), SIGCONT), 0);
    const ProgramResult result = program.wait();

    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_TRUE(std::filesystem::is_empty(card)) << "the run wrote under the mount point";
    struct stat data {};
    ASSERT_EQ(fstatat(held.get(), "DATA.FIL", &data, AT_SYMLINK_NOFOLLOW), 0) << "no DATA.FIL on the card";
    if (std::string(GetParam()) == "sramprep")
        EXPECT_GT(data.st_size, 128 * 1024);
    else
        EXPECT_EQ(data.st_size, 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, UnmountedAfterTheChecks, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A DATA.FIL through which the run would write another file: another name
// of a file of the card, or a file mounted on it (from the host or the card).
struct ForeignFile {
    const char* what;
    bool bind_mount;     // else a hard link
    bool from_the_card;  // NOTES.TXT of the card, else a file of the host
    const char* notice;  // what the notice says of DATA.FIL
};

void PrintTo(const ForeignFile& c, std::ostream* out) { *out << c.what; }

const ForeignFile foreign_files[] = {
    {"a hard link to a file of the card", false, true, " has 2 names (hard links)"},
    {"a host file bound onto it", true, false, " has another file mounted on it"},
    {"a file of the card bound onto it", true, true, " has another file mounted on it"},
};

class ForeignDataFile : public ::testing::TestWithParam<ForeignFile> {};

TEST_P(ForeignDataFile, IsRefusedWithANoticeAndNothingIsWritten) {
    const ForeignFile& c = GetParam();
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        support::ScratchDir scratch;
        const std::string card = scratch / "card";
        const std::string data_file = card + "/DATA.FIL";
        ASSERT_EQ(mkdir(card.c_str(), 0777), 0);
        const auto mounted = support::TmpfsMount::mount(card, "size=256k");
        if (!mounted)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        support::write_text(card + "/NOTES.TXT", "field notes");
        support::write_text(scratch / "host.txt", "the host's own data");
        const std::string source = c.from_the_card ? card + "/NOTES.TXT" : scratch / "host.txt";
        std::unique_ptr<support::CommandMount> bound;
        if (c.bind_mount) {
            support::write_text(data_file, "");
            bound = support::CommandMount::make("mount --bind " + shell_quoted(source) + " " + shell_quoted(data_file),
                                                data_file, "umount -l");
            if (!bound)
                GTEST_SKIP() << "cannot bind-mount a file here";
        } else {
            ASSERT_EQ(link(source.c_str(), data_file.c_str()), 0);
        }
        const std::string before = state_of(scratch.path());

        const ProgramResult result = run_program(built_program(program), run_on(card));

        EXPECT_EQ(result.exit_status, access_failure) << result.errors;
        EXPECT_NE(result.output.find("Path/File access error"), std::string::npos) << result.output;
        EXPECT_NE(result.errors.find(data_file + c.notice), std::string::npos) << result.errors;
        EXPECT_EQ(state_of(scratch.path()), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ForeignDataFile, ::testing::ValuesIn(foreign_files), support::CaseName());

// fusefat refuses a write with EPERM once its FAT has no free cluster; the
// file system then shows no free block, so the fill has filled the card
// and ends as on any full card.
TEST(UserSpaceFat, AFillThatMeetsEpermOnAFullCardEndsAsAFullCard) {
    if (!support::have_tool("fusefat") || !support::have_tool("fusermount") || !support::have_tool("mkfs.fat") ||
        !support::have_tool("mdir"))
        GTEST_SKIP() << "fusefat, dosfstools and mtools are needed";
    support::ScratchDir scratch;
    const std::string image = scratch / "card.img";
    const std::string card = scratch / "card";
    make_image(image, "-F 12", 512);
    put_file(image, "NOTES.TXT", "field notes");
    ASSERT_EQ(mkdir(card.c_str(), 0777), 0);
    const auto mount =
        support::CommandMount::make("fusefat -o rw+ " + shell_quoted(image) + " " + shell_quoted(card), card,
                                    "fusermount -u");
    if (!mount)
        GTEST_SKIP() << "cannot mount with fusefat here";

    const ProgramResult result = run_program(built_program("sramprep"), run_on(card));

    EXPECT_EQ(result.exit_status, 0) << result.errors;
    ASSERT_EQ(mount->unmount(), 0) << "fusefat did not let go of the card";
    const support::ShellResult checked = check_volume(image);
    EXPECT_EQ(checked.status, 0) << checked.output;
    EXPECT_EQ(bytes_free(image), 0);
    const std::string data = read_file(image, "DATA.FIL");
    EXPECT_GT(data.size(), 0u);
    EXPECT_EQ(data.size() % 512, 0u);
    EXPECT_EQ(data.find_first_not_of(' '), std::string::npos) << "DATA.FIL holds more than spaces";
    EXPECT_EQ(read_file(image, "NOTES.TXT"), "field notes");
}

}  // namespace
}  // namespace e2e
