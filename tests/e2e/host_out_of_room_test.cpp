// A card whose host runs out of room under it: an image on a tmpfs that
// fills before the image does, and a loop device on such an image. The
// host refuses a run of the fill's blocks part-way: the image's file
// system cannot store it, the loop device cannot write it. The fill ends
// at once, quietly, with the failure's number (never 0), its counter at
// most one run ahead of the card, and the card does not claim what never
// reached it: "DATA.FIL" holds whole blocks of spaces only, every other
// file is as it was, and fsck.fat finds nothing to fix.

#include <gtest/gtest.h>

#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/loop_device.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/tmpfs_mount.h"

namespace e2e {
namespace {

constexpr int device_fault = 25;

struct Host {
    const char* name;
    bool loop_device;  // the program gets the image through a loop device
    const char* mkfs_options;
    int image_kib;
    const char* tmpfs_size;  // room for the image's metadata and a part of its data
    // Blocks in a run of sectors: 512 KiB to an image, 2 MiB to a block
    // device written with direct I/O.
    long run_blocks;
};

void PrintTo(const Host& host, std::ostream* out) { *out << host.name; }

// A fill's redirected output: the last number of its progress line, and
// what follows the line (a failure report), if anything.
struct Progress {
    long counter = 0;
    std::string report;
};

Progress progress_of(const std::string& output) {
    const size_t line = output.find("Writing sector") + 14;
    const size_t end = std::min(output.find_first_not_of(" 0123456789\r\n", line), output.size());
    const size_t last_digit = output.find_last_of("0123456789", end);
    const size_t first_digit = output.find_last_not_of("0123456789", last_digit) + 1;
    return {std::stol(output.substr(first_digit, last_digit + 1 - first_digit)), output.substr(end)};
}

const Host hosts[] = {
    {"ImageWhoseHeldBlocksTheHostRefuses", false, "-F 12 -s 4", 4096, "1m", 1024},
    {"LoopDeviceWhoseWritesFail", true, "-F 16 -s 4", 16384, "2m", 4096},
};

class HostOutOfRoom : public ::testing::TestWithParam<Host> {
protected:
    void SetUp() override {
        if (!have_card_tools())
            GTEST_SKIP() << "dosfstools and mtools are needed";
        mount_ = support::TmpfsMount::mount(scratch.path(), std::string("size=") + GetParam().tmpfs_size);
        if (!mount_)
            GTEST_SKIP() << "cannot mount a tmpfs here";
    }

    ProgramResult fill(const std::string& card) {
        ProgramRun run;
        run.arguments = {"E:"};
        run.environment = {"DOSDRIVE_E=" + card};
        return run_program(built_program("sramprep"), run);
    }

    support::ScratchDir scratch;
    std::unique_ptr<support::TmpfsMount> mount_;
};

TEST_P(HostOutOfRoom, TheFillFailsAndTheCardHoldsOnlyWhatReachedIt) {
    const std::string image = scratch / "card.img";
    ASSERT_NO_FATAL_FAILURE(make_card_with_files(image, GetParam().mkfs_options, GetParam().image_kib, false));
    const std::vector<uint8_t> before = support::read_bytes(image);

    ProgramResult run;
    if (GetParam().loop_device) {
        std::unique_ptr<support::LoopDevice> loop = support::LoopDevice::attach(image);
        if (!loop)
            GTEST_SKIP() << "cannot attach a loop device here";
        run = fill(loop->path);
    } else {
        run = fill(image);
    }

    EXPECT_EQ(run.exit_status, device_fault) << run.errors;
    // The fill ends quietly as soon as the failed run comes back: it was
    // the answer of the write that sent it.
    const Progress progress = progress_of(run.output);
    EXPECT_EQ(progress.report, "") << "more than the progress line";
    // DATA.FIL claims no byte that never reached the card.
    expect_a_clean_end(image, before);
    const long blocks = static_cast<long>(read_file(image, "DATA.FIL").size() / 512);
    EXPECT_LE(progress.counter, blocks + GetParam().run_blocks + 2) << "the counter ran ahead of the card";
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostOutOfRoom, ::testing::ValuesIn(hosts), support::CaseName());

}  // namespace
}  // namespace e2e
