// What the system holds for a card: on a block device and on a mounted
// card, the fill keeps at most 8 MiB written and not yet on the card, so
// that its progress line tracks the card and the final sync is short. A
// block device is written with direct I/O, and the system holds nothing;
// one that refuses direct I/O, and a mounted card, are written through
// the page cache within the bound. The card is one that receives nothing
// until the program asks (support::SlowCard), and the run is killed the
// moment it holds more. An image on the host's own file system is synced
// once at the end, which the last case shows: the same card would hold
// the whole fill there.

#include <gtest/gtest.h>

#include "tests/support/command_mount.h"
#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/loop_device.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/slow_card.h"

namespace e2e {
namespace {

constexpr long long most_held = 8 * 1024 * 1024;
constexpr int card_mib = 48;

enum class Medium { LoopDevice, MountedCard, ImageFile };

struct Case {
    const char* name;
    Medium medium;
    bool no_direct;      // the device refuses direct I/O
    long long least;     // the least that the run must have held, to tell
    long long most;      // the most that it may hold
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case cases[] = {
    {"ABlockDevice", Medium::LoopDevice, false, 0, 0},
    {"ABlockDeviceWithoutDirectIo", Medium::LoopDevice, true, most_held / 2, most_held},
    {"AMountedCard", Medium::MountedCard, false, most_held / 2, most_held},
    {"AnImageOnTheHostsFileSystem", Medium::ImageFile, false, 4 * most_held, 0},
};

// An ext4 volume mounted from a loop device: a card that the kernel writes
// back from its page cache, as a desktop mounts one.
std::unique_ptr<support::CommandMount> ext4_mount(const support::LoopDevice& loop, const std::string& directory) {
    return support::CommandMount::make("mkfs.ext4 -q -F " + support::shell_quoted(loop.path) +
                                           " >/dev/null 2>&1 && mkdir -p " + support::shell_quoted(directory) +
                                           " && mount " + support::shell_quoted(loop.path) + " " +
                                           support::shell_quoted(directory) + " 2>/dev/null",
                                       directory, "umount");
}

class CardWriteback : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (!support::have_tool("mkfs.fat") || !support::have_tool("fsck.fat") || !support::have_tool("mkfs.ext4"))
            GTEST_SKIP() << "dosfstools and e2fsprogs are needed";
    }

    ProgramResult fill_slowly(const std::string& drive, const support::SlowCard& card) {
        ProgramRun run;
        run.arguments = {"E:"};
        run.environment = card.environment();
        run.environment.push_back("DOSDRIVE_E=" + drive);
        return run_program(built_program("sramprep"), run);
    }

    support::ScratchDir scratch;
};

TEST_P(CardWriteback, TheSystemHoldsAtMost8MiBForABlockDeviceOrAMountedCard) {
    const std::string image = scratch / "card.img";
    const bool bounded = GetParam().medium != Medium::ImageFile;
    make_image(image, "-F 16", card_mib * 1024);
    std::unique_ptr<support::LoopDevice> loop;
    std::unique_ptr<support::CommandMount> volume;
    std::string drive = image;
    if (bounded) {
        loop = support::LoopDevice::attach(image);
        if (!loop)
            GTEST_SKIP() << "cannot attach a loop device here";
        drive = loop->path;
    }
    if (GetParam().medium == Medium::MountedCard) {
        drive = scratch / "card";
        volume = ext4_mount(*loop, drive);
        if (!volume)
            GTEST_SKIP() << "cannot mount an ext4 volume here";
    }

    const support::SlowCard card{drive, bounded ? static_cast<uint64_t>(most_held) : 0, scratch / "held",
                                 GetParam().no_direct};
    const ProgramResult run = fill_slowly(drive, card);
    ASSERT_EQ(run.exit_status, 0) << "held more than 8 MiB for the card, or failed: " << run.errors;
    const long long held = support::most_held(card.report);
    EXPECT_GE(held, GetParam().least) << "the fill held too little to tell";
    if (bounded) {
        EXPECT_LE(held, GetParam().most);
    }
    if (GetParam().medium != Medium::MountedCard) {
        loop.reset();
        const support::ShellResult checked = check_volume(image);
        EXPECT_EQ(checked.status, 0) << checked.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, CardWriteback, ::testing::ValuesIn(cases), support::CaseName());

}  // namespace
}  // namespace e2e
