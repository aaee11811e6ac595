// Every signal whose default ends the process, in the middle of a run of
// the built program: SIGTERM and SIGHUP (kill, a closed terminal window or
// ssh connection), the user's, the timers' and the real-time signals, the
// CPU limit, and the fault signals as another process sends them. The write
// stop halts the run before a write halfway through its data (its run, for
// HARDPREP), the test sends the signal and lets it go on (SIGCONT). The
// program ends by that signal, and the card is as a clean end leaves it:
// fsck.fat finds nothing to fix, every other file is as it was, "DATA.FIL"
// holds just the blocks of spaces that the progress line counted (its
// output is that of a card full there), and a later fill fills the whole
// card. A file size limit is no signal that ends the run: the write that
// passes it fails.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>

#include "pc/host/host_file.h"
#include "pc/posix/file_descriptor.h"
#include "tests/programs/progress_stream.h"
#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/tmpfs_mount.h"
#include "tests/support/wait.h"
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
    {"Sigusr1WhileHardprepEmptiesAnOldDataFile", "hardprep", SIGUSR1, "-F 12 -s 1", 1024, true},
    {"Sigusr1InAFill", "sramprep", SIGUSR1, "-F 16 -s 4", 16 * 1024, false},
    {"Sigusr2InAFill", "sramprep", SIGUSR2, "-F 16 -s 4", 16 * 1024, false},
    {"SigalrmInAFill", "sramprep", SIGALRM, "-F 16 -s 4", 16 * 1024, false},
    {"SigvtalrmInAFill", "sramprep", SIGVTALRM, "-F 16 -s 4", 16 * 1024, false},
    {"SigprofInAFill", "sramprep", SIGPROF, "-F 16 -s 4", 16 * 1024, false},
    {"SigxcpuInAFill", "sramprep", SIGXCPU, "-F 16 -s 4", 16 * 1024, false},
    {"SigioInAFill", "sramprep", SIGIO, "-F 16 -s 4", 16 * 1024, false},
    {"SigpwrInAFill", "sramprep", SIGPWR, "-F 16 -s 4", 16 * 1024, false},
    {"SigstkfltInAFill", "sramprep", SIGSTKFLT, "-F 16 -s 4", 16 * 1024, false},
    {"SigrtminInAFill", "sramprep", SIGRTMIN, "-F 16 -s 4", 16 * 1024, false},
    {"SigrtmaxInAFill", "sramprep", SIGRTMAX, "-F 16 -s 4", 16 * 1024, false},
    {"SentSigsegvInAFill", "sramprep", SIGSEGV, "-F 16 -s 4", 16 * 1024, false},
    {"SentSigbusInAFill", "sramprep", SIGBUS, "-F 16 -s 4", 16 * 1024, false},
    {"SentSigfpeInAFill", "sramprep", SIGFPE, "-F 16 -s 4", 16 * 1024, false},
    {"SentSigillInAFill", "sramprep", SIGILL, "-F 16 -s 4", 16 * 1024, false},
    {"SentSigtrapInAFill", "sramprep", SIGTRAP, "-F 16 -s 4", 16 * 1024, false},
    {"SentSigsysInAFill", "sramprep", SIGSYS, "-F 16 -s 4", 16 * 1024, false},
    {"SentSigabrtInAFill", "sramprep", SIGABRT, "-F 16 -s 4", 16 * 1024, false},
};

// The signals whose default dumps core end the process without a core file.
void no_core_files() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

class EndingSignal : public ::testing::TestWithParam<Ending> {
protected:
    void SetUp() override {
        if (!have_card_tools())
            GTEST_SKIP() << "dosfstools and mtools are needed";
        no_core_files();
    }

    void make_card(const std::string& image) {
        make_card_with_files(image, GetParam().mkfs_options, GetParam().kib, GetParam().old_data_file);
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
    const std::string whole = scratch / "whole.img";
    const long writes = writes_of_a_whole_run(image, whole);
    ASSERT_GT(writes, 2);

    // The fill's data goes out in runs, then the FAT and the entry: the
    // middle run of data comes after the few writes before the first.
    const bool fill = std::string(ending.program) == "sramprep";
    const long data_runs =
        file_size(whole, "DATA.FIL") / static_cast<long>(pc::host::HostFile::default_run_bytes);
    const long stop_at = fill ? std::max(3L, data_runs / 2) : writes / 2;
    ASSERT_LT(stop_at, writes);

    StartedProgram started(built_program(ending.program), run_on(image, {image, stop_at, false, ""}));
    ASSERT_TRUE(support::wait_until_stopped(started.pid())) << "the run did not reach its middle";
    ASSERT_EQ(kill(started.pid(), ending.signal), 0);
    ASSERT_EQ(kill(started.pid(), SIGCONT), 0);
    const ProgramResult run = started.wait();

    EXPECT_EQ(run.exit_status, 128 + ending.signal) << run.errors;
    expect_a_clean_end(image, before);
    const std::string data = read_file(image, "DATA.FIL");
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

// Whether `pid` waits in a write or a wait for room, on a pipe that the
// test reads from `reader` and that holds all it can.
bool blocked_on_full_pipe(pid_t pid, int reader) {
    int held = 0;
    if (::ioctl(reader, FIONREAD, &held) != 0 || held < ::fcntl(reader, F_GETPIPE_SZ))
        return false;
    // "NUMBER ARGUMENTS...": the system call it sleeps in.
    const long call = std::atol(support::read_text("/proc/" + std::to_string(pid) + "/syscall").c_str());
    return call == SYS_write || call == SYS_writev || call == SYS_ppoll || call == SYS_pselect6;
}

// SIGTERM while standard output is a FIFO that nobody reads, and full: the
// program waits for room there. The wait ends, the card is closed cleanly
// and the program ends by the signal, without a byte read from the FIFO.
TEST(EndingSignalWhileOutputIsBlocked, TheWaitEndsAndTheRunEndsByTheSignal) {
    if (!have_card_tools())
        GTEST_SKIP() << "dosfstools and mtools are needed";
    support::ScratchDir scratch;
    const std::string image = scratch / "card.img";
    ASSERT_NO_FATAL_FAILURE(make_card_with_files(image, "-F 16 -s 4", 16 * 1024, true));
    const std::vector<uint8_t> before = support::read_bytes(image);
    const std::string fifo = scratch / "output";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pc::posix::OwnedFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(reader.valid());
    ::fcntl(reader.get(), F_SETPIPE_SZ, 4096);

    ProgramRun run;
    // The shell makes way for the program, which keeps its pid.
    run.arguments = {"-c", "exec \"$0\" E: >" + support::shell_quoted(fifo), built_program("sramprep")};
    run.environment = {"DOSDRIVE_E=" + image};
    StartedProgram started("/bin/sh", run);
    ASSERT_TRUE(support::wait_until([&] { return blocked_on_full_pipe(started.pid(), reader.get()); }))
        << "the program did not come to wait for its output";
    ASSERT_EQ(::kill(started.pid(), SIGTERM), 0);
    const std::string state = "/proc/" + std::to_string(started.pid()) + "/stat";
    EXPECT_TRUE(support::wait_until([&] { return support::read_text(state).find(") Z ") != std::string::npos; },
                                    std::chrono::seconds(10)))
        << "the program still waits for its output";
    const ProgramResult ended = started.wait();
    EXPECT_EQ(ended.exit_status, 128 + SIGTERM) << ended.errors;
    expect_a_clean_end(image, before);
}

// A file size limit (ulimit -f) on a directory drive: the write that would
// pass it fails, and the run ends through that failure (75, a write that
// the file system refused on a card with room) instead of being killed by
// SIGXFSZ. DATA.FIL holds the whole blocks that went in.
TEST(FileSizeLimit, TheWriteThatPassesItFailsAndTheRunEndsThroughThatFailure) {
    if (!support::have_tool("prlimit"))
        GTEST_SKIP() << "prlimit (util-linux) is needed";
    support::ScratchDir scratch;
    const std::string card = scratch / "card";
    support::shell("mkdir -p " + support::shell_quoted(card));
    const std::unique_ptr<support::TmpfsMount> mount = support::TmpfsMount::mount(card, "size=1m");
    if (!mount)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    constexpr long limit = 64 * 1024;
    ProgramRun run;
    run.arguments = {"--fsize=" + std::to_string(limit), built_program("sramprep"), "E:"};
    run.environment = {"DOSDRIVE_E=" + card};
    const ProgramResult result = run_program("prlimit", run);
    constexpr int path_file_access_error = 75;
    EXPECT_EQ(result.exit_status, path_file_access_error) << result.errors;
    const std::string data = support::read_text(card + "/DATA.FIL");
    EXPECT_GT(data.size(), 0u);
    EXPECT_LE(data.size(), static_cast<size_t>(limit));
    EXPECT_EQ(data.size() % 512, 0u);
    EXPECT_EQ(data.find_first_not_of(' '), std::string::npos);
}

}  // namespace
}  // namespace e2e
