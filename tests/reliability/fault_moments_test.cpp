// Faults at chosen moments, at the console: the whole outcome, screen and
// card, for the cases where the sweep can only hold a run to its bounds.

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "pc/tools/check.h"
#include "pc/tools/memory_device.h"
#include "tests/reliability/card_run.h"
#include "tests/reliability/sweep_cards.h"
#include "tests/support/card_footprint.h"
#include "tests/support/case_name.h"

namespace reliability {
namespace {

using pc::SectorStatus;

struct Moment {
    const char* what;
    Program program;
    bool old_data_file;
    // Places the fault, given the sector writes of the run without it.
    std::function<void(Faults&, uint64_t clean_sector_writes)> place;
    uint8_t status;
    std::vector<std::string> rows;  // from row 1 on; "#" stands for a hexadecimal digit
    pc::Position cursor;
    std::optional<uint32_t> data_file_size;
    std::vector<std::string> volume_problems;
};

void PrintTo(const Moment& moment, std::ostream* out) { *out << moment.what; }

std::string pattern_of(const std::string& row) {
    std::string pattern;
    for (char c : row)
        pattern += c == '#' ? std::string("[0-9A-F]")
                            : std::regex_replace(std::string(1, c), std::regex(R"([.^$|()\[\]{}*+?\\/])"), R"(\$&)");
    return pattern + " *";
}

void at_sector_write(Faults& faults, uint64_t n, SectorStatus fault) {
    faults.medium.fail_write_number = n;
    faults.medium.fail_with = fault;
}

const std::string sramprep_at = " in line No line number in module SRAMPREP at address ####:####";
const std::string hardprep_at = " in module HARDPREP at address ####:####";
const std::string prompt = "Hit any key to return to system";

// On the small cards a new DATA.FIL costs one sector write at the create,
// an old one three at the cut-off (its entry, then both FAT copies); each
// block is one more. The close at the card full writes both FAT copies and
// then the entry; the channel has been let go before it, so a failure there
// ends the fill quietly.
const Moment moments[] = {
    {"the card pulled out as block 3 goes to it", Program::Sramprep, false,
     [](Faults& f, uint64_t) { at_sector_write(f, 1 + 3, SectorStatus::NotReady); }, 71,
     {"Writing sector 4 ", "Disk not ready" + sramprep_at, "", prompt}, {5, 0}, 0, {}},
    {"a media error as block 3 goes to the card", Program::Sramprep, false,
     [](Faults& f, uint64_t) { at_sector_write(f, 1 + 3, SectorStatus::Error); }, 25,
     {"Writing sector 4 ", ""}, {1, 17}, 2 * 512, {}},
    {"the card pulled out at the cut-off, between the entry and the FAT", Program::Sramprep, true,
     [](Faults& f, uint64_t) { at_sector_write(f, 2, SectorStatus::NotReady); }, 71,
     {"Writing sector 2 ", "Disk not ready" + sramprep_at, "", prompt}, {5, 0}, 0, {"3 lost clusters"}},
    {"the write protection slid on at the first FAT write of the close at the card full", Program::Sramprep, false,
     [](Faults& f, uint64_t clean) { at_sector_write(f, clean - 2, SectorStatus::WriteProtected); }, 70,
     {"Writing sector 63 ", ""}, {1, 18}, 0, {}},
    {"the card pulled out between the two FAT copies of the close at the card full", Program::Sramprep, false,
     [](Faults& f, uint64_t clean) { at_sector_write(f, clean - 1, SectorStatus::NotReady); }, 71,
     {"Writing sector 63 ", ""}, {1, 18}, 0,
     {"FAT copy 2 differs from the first at sector 0", "61 lost clusters"}},
    {"a write of block 5 that takes 100 bytes", Program::Sramprep, false,
     [](Faults& f, uint64_t) { f.short_write = ShortWritePlan{5, 100, 0}; }, 0, {"Writing sector 6 ", ""}, {1, 17},
     4 * 512 + 100, {}},
    {"the card removed before the cut-off", Program::Sramprep, true,
     [](Faults& f, uint64_t) { f.requests = {pc::sim::Fault::card_removed(3)}; }, 71,
     {"Writing sector 2 ", "Disk not ready" + sramprep_at, "", prompt}, {5, 0}, 1500, {}},
    {"the card pulled out between the entry and the FAT of the cut-off", Program::Hardprep, true,
     [](Faults& f, uint64_t) { at_sector_write(f, 2, SectorStatus::NotReady); }, 71,
     {"Disk not ready" + hardprep_at, "", prompt}, {4, 0}, 0, {"3 lost clusters"}},
    {"the card pulled out between the two FAT copies of the cut-off", Program::Hardprep, true,
     [](Faults& f, uint64_t) { at_sector_write(f, 3, SectorStatus::NotReady); }, 71,
     {"Disk not ready" + hardprep_at, "", prompt}, {4, 0}, 0, {"FAT copy 2 differs from the first at sector 0"}},
    {"a media error at the entry of the create", Program::Hardprep, false,
     [](Faults& f, uint64_t) { at_sector_write(f, 1, SectorStatus::Error); }, 25,
     {"Device fault" + hardprep_at, "", prompt}, {4, 0}, std::nullopt, {}},
};

class FaultMoment : public ::testing::TestWithParam<Moment> {};

TEST_P(FaultMoment, EndsExactlyAsTheRulesSay) {
    const Moment& moment = GetParam();
    const SweepCard card = small_cards()[moment.old_data_file ? 1 : 0];
    const CardRun clean = run_on_card(moment.program, card.image, Faults{}, true);
    ASSERT_EQ(clean.status, 0);
    Faults faults;
    moment.place(faults, clean.write_requests.size());

    const CardRun run = run_on_card(moment.program, card.image, faults, true);

    EXPECT_EQ(run.status, moment.status);
    EXPECT_EQ(run.screen[0], std::string(80, ' '));
    for (size_t i = 0; i < moment.rows.size(); ++i)
        EXPECT_TRUE(std::regex_match(run.screen[i + 1], std::regex(pattern_of(moment.rows[i]))))
            << "row " << i + 1 << ": " << run.screen[i + 1];
    EXPECT_EQ(run.cursor, moment.cursor);
    pc::tools::MemoryDevice before(card.image);
    pc::tools::MemoryDevice after(run.image);
    EXPECT_EQ(support::data_file_size(after), moment.data_file_size);
    EXPECT_EQ(pc::tools::check_volume(after), moment.volume_problems);
    EXPECT_EQ(support::files_not_ours(after), support::files_not_ours(before));
    EXPECT_EQ(support::changes_not_ours(card.image, run.image), std::vector<std::string>{});
    EXPECT_EQ(run.open_handles, 0);
    EXPECT_TRUE(run.put_back);
}

INSTANTIATE_TEST_SUITE_P(Moments, FaultMoment, ::testing::ValuesIn(moments), support::CaseName());

}  // namespace
}  // namespace reliability
