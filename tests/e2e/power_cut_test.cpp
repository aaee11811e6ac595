// Power cuts: the built SRAMPREP killed with SIGKILL before one of its
// writes to a card image that holds other files, at writes spread over the
// whole run (every write, where the run makes few). Whatever the moment,
// the image holds every other file byte for byte and nothing outside the
// data file and the free space has changed; fsck.fat -a then repairs it
// losing nothing but clusters of DATA.FIL.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <csignal>

#include "pc/tools/check.h"
#include "pc/tools/memory_device.h"
#include "tests/support/card_footprint.h"
#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/write_stop.h"

namespace {

using support::KeptFile;

struct Layout {
    const char* name;
    const char* mkfs_options;
    int kib;
    bool old_data_file;
    int cuts;
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

// The FAT of the FAT32 card is larger than the engine keeps in memory, so
// FAT sectors go out in the middle of the fill as well as at its end.
const Layout layouts[] = {
    {"Fat12", "-F 12 -s 1", 1024, false, 20},
    {"Fat12WithAnOldDataFile", "-F 12 -s 1", 1024, true, 20},
    {"Fat16", "-F 16 -s 4", 16 * 1024, false, 12},
    {"Fat32WithALargeFatAndAnOldDataFile", "-F 32 -s 1", 34 * 1024, true, 6},
};

std::string random_bytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

class PowerCut : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        if (!support::have_tool("mkfs.fat") || !support::have_tool("fsck.fat") || !support::have_tool("mmd"))
            GTEST_SKIP() << "dosfstools and mtools are needed";
    }

    // A card with files before and after the data file in the directory,
    // one in a subdirectory, and one large enough to span many FAT sectors.
    std::vector<uint8_t> make_card(const Layout& layout) {
        const std::string image = scratch / "card.img";
        e2e::make_image(image, layout.mkfs_options, layout.kib);
        e2e::put_file(image, "CONFIG.TXT", "rate=10\r\nunits=mm\r\n");
        if (layout.old_data_file)
            e2e::put_file(image, "DATA.FIL", random_bytes(20000, 1));
        e2e::put_file(image, "BIG.BIN", random_bytes(300 * 1024, 2));
        support::shell("MTOOLS_SKIP_CHECK=1 mmd -i " + support::shell_quoted(image) + " ::/LOGS");
        e2e::put_file(image, "LOGS/OLD.LOG", random_bytes(5000, 3));
        e2e::put_file(image, "NOTES.TXT", "calibrated\r\n");
        return support::read_bytes(image);
    }

    e2e::ProgramResult fill(const std::string& image, const support::WriteStop& stop) {
        e2e::ProgramRun run;
        run.arguments = {"E:"};
        run.environment = stop.environment();
        run.environment.push_back("DOSDRIVE_E=" + image);
        return e2e::run_program(e2e::built_program("sramprep"), run);
    }

    // The writes to cut before: every one of a whole run's `writes`, or
    // `cuts` of them spread evenly from the first to the last.
    static std::vector<long> cut_moments(long writes, int cuts) {
        std::vector<long> moments;
        const long count = std::min<long>(writes, cuts);
        for (long i = 0; i < count; ++i)
            moments.push_back(count == 1 ? 1 : 1 + (writes - 1) * i / (count - 1));
        return moments;
    }

    support::ScratchDir scratch;
};

TEST_P(PowerCut, EveryOtherFileSurvivesAndTheCheckerLosesOnlyTheDataFile) {
    const Layout& layout = GetParam();
    const std::vector<uint8_t> before = make_card(layout);
    pc::tools::MemoryDevice original(before);
    const std::vector<KeptFile> kept = support::files_not_ours(original);
    ASSERT_EQ(kept.size(), 5u);

    // How many writes a whole fill makes; the cuts are spread over them.
    const std::string whole = scratch / "whole.img";
    support::write_bytes(whole, before);
    const std::string count = scratch / "writes";
    ASSERT_EQ(fill(whole, {whole, 0, false, count}).exit_status, 0);
    const long writes = support::counted_writes(count);
    ASSERT_GT(writes, 1);

    int needed_repair = 0;
    const std::vector<long> moments = cut_moments(writes, layout.cuts);
    for (const long moment : moments) {
        SCOPED_TRACE(std::string(layout.name) + ", cut before write " + std::to_string(moment) + " of " +
                     std::to_string(writes));
        const std::string image = scratch / "cut.img";
        support::write_bytes(image, before);

        const e2e::ProgramResult run = fill(image, {image, moment, true, ""});

        ASSERT_EQ(run.exit_status, 128 + SIGKILL) << run.errors;
        const std::vector<uint8_t> after = support::read_bytes(image);
        EXPECT_EQ(support::changes_not_ours(before, after), std::vector<std::string>{});
        pc::tools::MemoryDevice cut_card(after);
        EXPECT_EQ(support::files_not_ours(cut_card), kept);
        const std::vector<std::string> problems = pc::tools::check_volume(cut_card);
        EXPECT_TRUE(std::all_of(problems.begin(), problems.end(), support::left_by_a_cut)) << joined(problems);
        needed_repair += problems.empty() ? 0 : 1;

        const support::ShellResult repaired = support::shell(
            "fsck.fat -a " + support::shell_quoted(image) + " >/dev/null; fsck.fat -n " + support::shell_quoted(image));
        EXPECT_EQ(repaired.status, 0) << repaired.output;
        pc::tools::MemoryDevice repaired_card(support::read_bytes(image));
        EXPECT_EQ(support::without_salvaged_chains(support::files_not_ours(repaired_card)), kept);
        EXPECT_EQ(pc::tools::check_volume(repaired_card), std::vector<std::string>{});
        EXPECT_EQ(e2e::read_file(image, "BIG.BIN"), random_bytes(300 * 1024, 2));
    }
    std::printf("[ cut      ] %s: %zu cuts over %ld writes, %d left work for fsck.fat\n", layout.name,
                moments.size(), writes, needed_repair);
}

INSTANTIATE_TEST_SUITE_P(Cards, PowerCut, ::testing::ValuesIn(layouts),
                         support::CaseName());

}  // namespace
