// What the system holds for a card under the Windows programs: a drive
// letter that stands for a mounted card, and a directory that DOSDRIVE_
// maps, each a tmpfs that receives nothing until the program asks
// (support::SlowCard, preloaded into Wine's process, which writes and
// flushes the card's files itself). The fill keeps at most 8 MiB written
// and not yet on the card, and the run is killed the moment it holds more.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/slow_card.h"
#include "tests/support/tmpfs_mount.h"
#include "tests/windows/wine_prefix.h"

namespace windows_tests {
namespace {

constexpr long long most_held = 8 * 1024 * 1024;

enum class Mapping { DriveLetter, Dosdrive };

struct Case {
    const char* name;
    Mapping mapping;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case cases[] = {
    {"ADriveLetter", Mapping::DriveLetter},
    {"ADirectoryMappedByDosdrive", Mapping::Dosdrive},
};

class WindowsCardWriteback : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (const std::string why = why_skipped(); !why.empty())
            GTEST_SKIP() << why;
        prefix = std::make_unique<WinePrefix>(scratch);
        support::shell("mkdir -p " + support::shell_quoted(card));
        mount = support::TmpfsMount::mount(card, "size=40m");
        if (!mount)
            GTEST_SKIP() << "mounting a tmpfs needs root";
    }

    support::ScratchDir scratch;
    std::unique_ptr<WinePrefix> prefix;
    const std::string card = scratch / "card";
    std::unique_ptr<support::TmpfsMount> mount;
};

TEST_P(WindowsCardWriteback, TheSystemHoldsAtMost8MiBForTheCard) {
    const support::SlowCard slow{card, static_cast<uint64_t>(most_held), scratch / "held"};
    std::vector<std::string> environment = slow.environment();
    if (GetParam().mapping == Mapping::DriveLetter)
        prefix->map_drive('E', card);
    else
        environment.push_back("DOSDRIVE_E=" + windows_path(card));

    const e2e::ProgramResult run = run_windows(*prefix, "sramprep", {"E:"}, environment);
    ASSERT_EQ(run.exit_status, 0) << "held more than 8 MiB for the card, or failed: " << run.errors;
    const long long held = support::most_held(slow.report);
    EXPECT_LE(held, most_held);
    EXPECT_GE(held, most_held / 2) << "the fill held too little to tell";
}

INSTANTIATE_TEST_SUITE_P(Mappings, WindowsCardWriteback, ::testing::ValuesIn(cases), support::CaseName());

}  // namespace
}  // namespace windows_tests
