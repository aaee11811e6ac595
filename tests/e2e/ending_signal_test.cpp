// SIGTERM and SIGHUP (kill, a closed terminal window or ssh connection) in
// the middle of a run of the built program: the write stop halts it before
// a write halfway through its data (its run, for HARDPREP), the test sends
// the signal and lets it go on (SIGCONT). The program ends by that signal, and the
// card is as a clean end leaves it: fsck.fat finds nothing to fix, every
// other file is as it was, "DATA.FIL" holds just the blocks of spaces that
// the progress line counted (its output is that of a card full there), and
// a later fill fills the whole card.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "pc/host/gathering_device.h"
#include "pc/tools/memory_device.h"
#include "tests/programs/progress_stream.h"
#include "tests/support/card_footprint.h"
#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/write_stop.h"

namespace e2e {
namespace {

struct Ending {
    const char* name;
    const char* program;
    int signal;
    const char* mkfs_options;
    int kib;
    bool old_data_file;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

// The FAT of the FAT32 card is larger than the engine keeps in memory.
const Ending endings[] = {
    {"SigtermInAFillOfAFat16Card", "sramprep", SIGTERM, "-F 16 -s 4", 16 * 1024, false},
    {"SighupInAFillOfAFat16Card", "sramprep", SIGHUP, "-F 16 -s 4", 16 * 1024, false},
    {"SigtermInAFillOfAFat32CardWithAnOldDataFile", "sramprep", SIGTERM, "-F 32 -s 1", 34 * 1024, true},
    {"SighupInAFillOfAFat32CardWithAnOldDataFile", "sramprep", SIGHUP, "-F 32 -s 1", 34 * 1024, true},
    {"SigtermWhileHardprepEmptiesAnOldDataFile", "hardprep", SIGTERM, "-F 12 -s 1", 1024, true},
};

class EndingSignal : public ::testing::TestWithParam<Ending> {
protected:
    void SetUp() override {
        if (!support::have_tool("mkfs.fat") || !support::have_tool("fsck.fat") || !support::have_tool("mmd"))
            GTEST_SKIP() << "dosfstools and mtools are needed";
    }

    void make_card(const std::string& image) {
        make_image(image, GetParam().mkfs_options, GetParam().kib);
        put_file(image, "CONFIG.TXT", "rate=10\r\nunits=mm\r\n");
        if (GetParam().old_data_file)
            put_file(image, "DATA.FIL", std::string(200 * 1024, 'D'));
        support::shell("MTOOLS_SKIP_CHECK=1 mmd -i " + support::shell_quoted(image) + " ::/LOGS");
        put_file(image, "LOGS/OLD.LOG", std::string(5000, 'L'));
        put_file(image, "NOTES.TXT", "calibrated\r\n");
    }

    ProgramRun run_on(const std::string& image, const support::WriteStop& stop) {
        ProgramRun run;
        run.arguments = {"E:"};
        run.environment = stop.environment();
        run.environment.push_back("DOSDRIVE_E=" + image);
        return run;
    }

    // How many writes to the card a whole run on a copy of `image` makes;
    // the copy is left as the run leaves it.
    long writes_of_a_whole_run(const std::string& image, const std::string& copy) {
        support::shell("cp " + support::shell_quoted(image) + " " + support::shell_quoted(copy));
        const support::WriteStop count{copy, 0, false, scratch / "writes"};
        if (run_program(built_program(GetParam().program), run_on(copy, count)).exit_status != 0)
            return -1;
        return support::counted_writes(count.count_file);
    }

    support::ScratchDir scratch;
};

TEST_P(EndingSignal, TheRunEndsByItAndTheCardIsAsACleanEndLeavesIt) {
    const Ending& ending = GetParam();
    const std::string image = scratch / "card.img";
    ASSERT_NO_FATAL_FAILURE(make_card(image));
    const std::vector<uint8_t> before = support::read_bytes(image);
    pc::fat::MemoryDevice original(before);
    const std::vector<support::KeptFile> kept = support::files_not_ours(original);
    const std::string whole = scratch / "whole.img";
    const long writes = writes_of_a_whole_run(image, whole);
    ASSERT_GT(writes, 2);

    // The fill's data goes out in runs, then the FAT and the entry: the
    // middle run of data comes after the few writes before the first.
    const bool fill = std::string(ending.program) == "sramprep";
    const long data_runs = file_size(whole, "DATA.FIL") / static_cast<long>(pc::host::GatheringDevice::default_run_bytes);
    const long stop_at = fill ? std::max(3L, data_runs / 2) : writes / 2;
    ASSERT_LT(stop_at, writes);

    StartedProgram started(built_program(ending.program), run_on(image, {image, stop_at, false, ""}));
    ASSERT_TRUE(support::wait_until_stopped(started.pid())) << "the run did not reach its middle";
    ASSERT_EQ(kill(started.pid(), ending.signal), 0);
    ASSERT_EQ(kill(started.pid(), SIGCONT), 0);
    const ProgramResult run = started.wait();

    EXPECT_EQ(run.exit_status, 128 + ending.signal) << run.errors;
    const support::ShellResult checked = check_volume(image);
    EXPECT_EQ(checked.status, 0) << checked.output;
    const std::vector<uint8_t> after = support::read_bytes(image);
    EXPECT_EQ(support::changes_not_ours(before, after), std::vector<std::string>{});
    pc::fat::MemoryDevice card(after);
    EXPECT_EQ(support::files_not_ours(card), kept);
    const std::string data = read_file(image, "DATA.FIL");
    EXPECT_EQ(data.find_first_not_of(' '), std::string::npos) << "DATA.FIL holds more than blocks of spaces";
    EXPECT_EQ(data.size() % 512, 0u);
    if (!fill) {
        EXPECT_EQ(data.size(), 0u);
        EXPECT_EQ(run.output, "");
        return;
    }
    const long blocks = static_cast<long>(data.size() / 512);
    EXPECT_EQ(run.output, progress::stream(blocks + 2)) << "the blocks counted are the blocks on the card";

    EXPECT_LT(data.size(), static_cast<size_t>(file_size(whole, "DATA.FIL")));

    ProgramRun again;
    again.arguments = {"E:"};
    again.environment = {"DOSDRIVE_E=" + image};
    EXPECT_EQ(run_program(built_program("sramprep"), again).exit_status, 0);
    EXPECT_EQ(file_size(image, "DATA.FIL"), file_size(whole, "DATA.FIL")) << "a later fill leaves room unused";
    EXPECT_EQ(check_volume(image).status, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::ValuesIn(endings), support::CaseName());

}  // namespace
}  // namespace e2e
