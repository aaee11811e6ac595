// Power cuts: the built SRAMPREP killed with SIGKILL at a spread of moments
// while it fills a card image that holds other files. Whatever the moment,
// the image holds every other file byte for byte and nothing outside the
// data file and the free space has changed; fsck.fat -a then repairs it
// losing nothing but clusters of DATA.FIL.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <fstream>

#include "pc/fat/check.h"
#include "pc/fat/memory_device.h"
#include "tests/e2e/card_tools.h"
#include "tests/e2e/run_program.h"
#include "tests/reliability/card_footprint.h"

namespace {

using e2e::ScratchDir;
using reliability::KeptFile;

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
    {"Fat12", "-F 12 -s 1", 1024, false, 8},
    {"Fat12WithAnOldDataFile", "-F 12 -s 1", 1024, true, 8},
    {"Fat16", "-F 16 -s 4", 16 * 1024, false, 6},
    {"Fat32WithALargeFatAndAnOldDataFile", "-F 32 -s 1", 34 * 1024, true, 3},
};

std::string random_bytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

std::vector<uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0).read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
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
        if (!e2e::have_tool("mkfs.fat") || !e2e::have_tool("fsck.fat") || !e2e::have_tool("mmd"))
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
        e2e::shell("MTOOLS_SKIP_CHECK=1 mmd -i " + e2e::shell_quoted(image) + " ::/LOGS");
        e2e::put_file(image, "LOGS/OLD.LOG", random_bytes(5000, 3));
        e2e::put_file(image, "NOTES.TXT", "calibrated\r\n");
        return bytes_of(image);
    }

    e2e::ProgramResult fill(const std::string& image, unsigned cut_after_microseconds) {
        e2e::ProgramRun run;
        run.arguments = {"E:"};
        run.environment = {"DOSDRIVE_E=" + image};
        run.cut_after_microseconds = cut_after_microseconds;
        return e2e::run_program(e2e::built_program("sramprep"), run);
    }

    ScratchDir scratch;
};

TEST_P(PowerCut, EveryOtherFileSurvivesAndTheCheckerLosesOnlyTheDataFile) {
    const Layout& layout = GetParam();
    const std::vector<uint8_t> before = make_card(layout);
    pc::fat::MemoryDevice original(before);
    const std::vector<KeptFile> kept = reliability::files_not_ours(original);
    ASSERT_EQ(kept.size(), 5u);

    // How long a whole fill takes here; the cuts are spread over it.
    const std::string whole = scratch / "whole.img";
    write_bytes(whole, before);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(fill(whole, 0).exit_status, 0);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

    int cut_short = 0;
    int needed_repair = 0;
    const int cuts = layout.cuts;
    for (int i = 1; i <= cuts; ++i) {
        const auto moment = static_cast<unsigned>(took.count() * i / (cuts + 1)) + 1;
        SCOPED_TRACE(std::string(layout.name) + ", cut after " + std::to_string(moment) + " us");
        const std::string image = scratch / "cut.img";
        write_bytes(image, before);

        const e2e::ProgramResult run = fill(image, moment);

        EXPECT_TRUE(run.exit_status == 128 + SIGKILL || run.exit_status == 0) << run.exit_status << run.errors;
        cut_short += run.exit_status == 128 + SIGKILL ? 1 : 0;
        const std::vector<uint8_t> after = bytes_of(image);
        EXPECT_EQ(reliability::changes_not_ours(before, after), std::vector<std::string>{});
        pc::fat::MemoryDevice cut_card(after);
        EXPECT_EQ(reliability::files_not_ours(cut_card), kept);
        const std::vector<std::string> problems = pc::fat::check_volume(cut_card);
        EXPECT_TRUE(std::all_of(problems.begin(), problems.end(), reliability::left_by_a_cut)) << joined(problems);
        needed_repair += problems.empty() ? 0 : 1;

        const e2e::Command repaired = e2e::shell("fsck.fat -a " + e2e::shell_quoted(image) + " >/dev/null; fsck.fat -n " +
                                                 e2e::shell_quoted(image));
        EXPECT_EQ(repaired.status, 0) << repaired.output;
        pc::fat::MemoryDevice repaired_card(bytes_of(image));
        EXPECT_EQ(reliability::without_salvaged_chains(reliability::files_not_ours(repaired_card)), kept);
        EXPECT_EQ(pc::fat::check_volume(repaired_card), std::vector<std::string>{});
        EXPECT_EQ(e2e::read_file(image, "BIG.BIN"), random_bytes(300 * 1024, 2));
    }
    std::printf("[ cut      ] %s: %d of %d cuts fell inside the fill, %d left work for fsck.fat\n", layout.name,
                cut_short, cuts, needed_repair);
}

INSTANTIATE_TEST_SUITE_P(Cards, PowerCut, ::testing::ValuesIn(layouts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
