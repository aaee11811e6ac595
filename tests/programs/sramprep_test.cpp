// SRAMPREP on the simulated PC: the fill up to the last free byte, the
// progress line, what reaches the card in each pass, and the quiet end.

#include "sramprep/sramprep.h"

#include <algorithm>
#include <regex>

#include <gtest/gtest.h>

#include "front/runtime.h"
#include "pc/dos/console_device.h"
#include "pc/machine/machine.h"
#include "pc/sim/sim_pc.h"
#include "tests/programs/bottomless_drive.h"
#include "tests/programs/card_fixture.h"
#include "tests/programs/progress_stream.h"

namespace {

using pc::DeviceError;
using pc::DosError;
using pc::IoError;
using pc::sim::Fault;
using pc::sim::SimPc;
using pc::sim::Target;

std::string only_spaces_check(const std::string& contents) {
    const auto other = std::find_if(contents.begin(), contents.end(), [](char c) { return c != ' '; });
    return other == contents.end() ? "" : "a byte other than a space at " + std::to_string(other - contents.begin());
}

// The number the progress line shows last.
std::string progress_number(SimPc& pc, int row) {
    const std::string text = pc.screen().row_text(row);
    EXPECT_EQ(text.substr(0, 14), "Writing sector");
    const size_t end = text.find(' ', 15);
    return text.substr(15, end - 15);
}

TEST(Sramprep, FillsAllFreeSpaceWithSpacesAndEndsQuietly) {
    struct Card {
        uint64_t bytes;
        uint32_t sectors_per_cluster;
    };
    for (const Card size : {Card{64 * 1024, 1}, Card{64 * 1024, 4}, Card{1024 * 1024, 1}}) {
        SimPc pc;
        pc.command_tail = "e:";
        pc.start_cursor = {3, 0};
        pc.fill_screen('#');
        auto card = pc.insert_card('E', cards::fresh(size.bytes, size.sectors_per_cluster));
        cards::put(*card.medium, {"README.TXT"}, "not ours");

        EXPECT_EQ(pc.run(sramprep::main), 0);

        const auto data = cards::entry(*card.medium, "DATA.FIL");
        ASSERT_TRUE(data);
        EXPECT_EQ(data->size % 512, 0u);
        const std::string contents = cards::contents(*card.medium, {"DATA.FIL"});
        EXPECT_EQ(contents.size(), data->size);
        EXPECT_EQ(only_spaces_check(contents), "");
        EXPECT_EQ(cards::contents(*card.medium, {"README.TXT"}), "not ours");
        EXPECT_EQ(cards::free_clusters(*card.medium), 0u);
        // The line end leaves the cursor's row as it was; the progress line
        // below it shows the number of whole blocks plus two, and only the
        // cells it wrote changed.
        EXPECT_EQ(pc.screen().row_text(3), std::string(80, '#'));
        const std::string last = std::to_string(data->size / 512 + 2);
        EXPECT_EQ(pc.screen().row_text(4), "Writing sector " + last + " " + std::string(80 - 16 - last.size(), '#'));
        EXPECT_EQ(pc.screen().row_text(5), std::string(80, '#'));
        EXPECT_EQ(pc.screen().cursor(), (pc::Position{4, static_cast<int>(16 + last.size())}));
        EXPECT_FALSE(pc.screen().cursor_shape().hidden());
        EXPECT_TRUE(pc.vectors_restored());
        EXPECT_TRUE(pc.break_state_after());
        EXPECT_EQ(pc.dos().open_file_handles(), 0);
    }
}

TEST(Sramprep, OneRequestPerBlockAfterTheFirstPass) {
    SimPc pc;
    pc.command_tail = "E:";
    auto medium = cards::fresh();
    cards::put(*medium, {"DATA.FIL"}, std::string(2000, 'z'));
    pc.insert_card('E', medium);

    EXPECT_EQ(pc.run(sramprep::main), 0);

    const auto trace = pc.trace({"3D", "3C", "3E", "40h", "4202h"});
    ASSERT_GE(trace.size(), 6u);
    EXPECT_EQ(trace[0], "3D01h drive E E:\\DATA.FIL -> ok handle 5");
    // Pass 2: the cut-off, then block 1; every later pass one block.
    EXPECT_EQ(trace[1], "40h drive E handle 5 count 0 -> ok 0");
    for (size_t i = 2; i + 2 < trace.size(); ++i)
        EXPECT_EQ(trace[i], "40h drive E handle 5 count 512 -> ok 512") << i;
    // The card full: a short write closes the file at once, nothing after it.
    EXPECT_EQ(trace[trace.size() - 2], "40h drive E handle 5 count 512 -> ok 0");
    EXPECT_EQ(trace.back(), "3Eh drive E handle 5 -> ok");
}

// A card with room for n blocks ends at n + 2, with n blocks in the file;
// with no room at all an empty "DATA.FIL" stays.
TEST(Sramprep, TheLastNumberIsTwoMoreThanTheBlocksThatFitted) {
    for (const uint32_t free_blocks : {0u, 3u}) {
        SimPc pc;
        pc.command_tail = "E:";
        auto medium = cards::fresh();
        cards::fill_leaving(*medium, free_blocks);
        pc.insert_card('E', medium);

        EXPECT_EQ(pc.run(sramprep::main), 0);

        EXPECT_EQ(cards::entry(*medium, "DATA.FIL")->size, free_blocks * 512) << free_blocks;
        EXPECT_EQ(progress_number(pc, 1), std::to_string(free_blocks + 2));
    }
}

TEST(Sramprep, TheProgressLineSitsInPlaceIn40Columns) {
    SimPc pc;
    pc.command_tail = "E:";
    pc.columns = 40;
    pc.start_cursor = {24, 0};
    pc.fill_screen('#');
    auto medium = cards::fresh();
    pc.insert_card('E', medium);

    EXPECT_EQ(pc.run(sramprep::main), 0);

    const std::string last = std::to_string(cards::entry(*medium, "DATA.FIL")->size / 512 + 2);
    // Started on the last row: one scroll for the pending row, one for the
    // empty line; the progress line is the bottom row of the text window.
    EXPECT_EQ(pc.screen().row_text(22), std::string(40, ' '));
    EXPECT_EQ(pc.screen().row_text(23), "Writing sector " + last + " " + std::string(40 - 16 - last.size(), ' '));
    EXPECT_EQ(pc.screen().row_text(24), std::string(40, '#'));
    EXPECT_EQ(pc.screen().row_text(21), std::string(40, '#'));
}

TEST(Sramprep, RedirectedTheStreamGetsTheNumbersOneAfterAnother) {
    SimPc pc;
    pc.command_tail = "E:";
    pc.output = Target::File;
    auto medium = cards::fresh();
    pc.insert_card('E', medium);

    EXPECT_EQ(pc.run(sramprep::main), 0);

    const uint32_t last = cards::entry(*medium, "DATA.FIL")->size / 512 + 2;
    EXPECT_EQ(pc.output_bytes(), progress::stream(last));
}

TEST(Sramprep, AWriteProtectedCardIsReportedAtTheCreateOrAtTheClose) {
    {
        SimPc pc;
        pc.command_tail = "E:";
        pc.output = Target::File;
        auto card = pc.insert_card('E', cards::fresh());
        card.faults->write_protected = true;
        EXPECT_EQ(pc.run(sramprep::main), 70);
        EXPECT_TRUE(std::regex_match(pc.output_bytes(),
                                     std::regex("\r\nPermission denied in line No line number in module SRAMPREP "
                                                "at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
            << pc.output_bytes();
    }
    {
        SimPc pc;
        pc.command_tail = "E:";
        pc.output = Target::File;
        auto card = pc.insert_card('E', cards::fresh());
        cards::put(*card.medium, {"DATA.FIL"}, "logged");
        card.faults->write_protected = true;
        EXPECT_EQ(pc.run(sramprep::main), 70);
        // The fill's own lines, then the report of the second refusal at the close.
        EXPECT_TRUE(std::regex_match(pc.output_bytes(),
                                     std::regex("\r\nWriting sector 1  2 \r\nPermission denied in line No line "
                                                "number in module SRAMPREP at address [0-9A-F:]{9}\r\n")))
            << pc.output_bytes();
        EXPECT_EQ(cards::contents(*card.medium, {"DATA.FIL"}), "logged");
        EXPECT_EQ(pc.dos().open_file_handles(), 0);
    }
}

TEST(Sramprep, ACardRemovedMidFillEndsQuietlyUnlessTheCloseFailsToo) {
    {
        // One request fails: trapped, the close succeeds, no report.
        SimPc pc;
        pc.command_tail = "E:";
        pc.insert_card('E', cards::fresh());
        pc.plan.faults = {Fault::at(0x40, 10, IoError::device_error(DeviceError::NotReady))};
        EXPECT_EQ(pc.run(sramprep::main), 71);
        EXPECT_EQ(pc.screen().row_text(1).substr(0, 18), "Writing sector 10 ");
        EXPECT_EQ(pc.screen().row_text(2), std::string(80, ' '));
        EXPECT_EQ(pc.keyboard.keys_read(), 0);
    }
    {
        // The card stays out: the close fails as well and gets the one report.
        SimPc pc;
        pc.command_tail = "E:";
        pc.keyboard.typed_after = " ";
        auto card = pc.insert_card('E', cards::fresh());
        pc.plan.faults = {Fault::card_removed(20)};
        EXPECT_EQ(pc.run(sramprep::main), 71);
        EXPECT_EQ(pc.screen().row_text(2).substr(0, 53), "Disk not ready in line No line number in module SRAMP");
        EXPECT_EQ(pc.screen().row_text(4).substr(0, 31), "Hit any key to return to system");
        EXPECT_EQ(pc.keyboard.keys_read(), 1);
        EXPECT_EQ(pc.dos().open_file_handles(), 0);
    }
}

// Items written in place from column 15: a shorter item leaves the tail of
// a longer one standing.
void counter_job(front::Runtime& run, const std::string&) {
    run.print_text("Writing sector");
    for (float block : {9999999.0f, 10000000.0f}) {
        run.move_to_column(15);
        run.print_single(block);
    }
    run.orderly_end();
}

TEST(Sramprep, TheExponentFormLeavesTheTailOfALongerItem) {
    SimPc pc;
    pc.command_tail = "E:";
    const front::ProgramInfo info{
        .name = "SRAMPREP", .usage = {}, .line_numbers = true, .segment = 0x0F3C, .job = counter_job};
    pc.run([&](pc::Machine& machine) { front::run_program(machine, info); });
    EXPECT_EQ(pc.screen().row_text(0).substr(0, 25), "Writing sector 1E+07 9   ");
}

// Standard output that keeps only its last bytes: a fill of millions of
// blocks writes hundreds of megabytes of progress items.
class OutputTail final : public pc::StdStream {
public:
    uint16_t device_info() const override { return pc::device_info::disk_file(2); }
    pc::IoResult<uint32_t> write(std::span<const uint8_t> data) override {
        bytes_.append(data.begin(), data.end());
        if (bytes_.size() > 4096)
            bytes_.erase(0, bytes_.size() - 64);
        return static_cast<uint32_t>(data.size());
    }
    std::string last(size_t count) const { return bytes_.substr(bytes_.size() - std::min(count, bytes_.size())); }

private:
    std::string bytes_;
};

// The counter is a single-precision number: from block 16,777,216 on, one
// more is the same number, and the progress line stands at 1.677722E+07
// while the fill goes on. A whole PC without the simulated one's request
// trace, which would hold every one of the 33 million requests.
TEST(Sramprep, TheCounterStopsAt2To24WhileTheFillGoesOn) {
    constexpr uint64_t capacity = (uint64_t{1} << 24) + 100;
    pc::TextScreen screen(80, 25);
    pc::Bios bios(screen, pc::VideoAdapter::Vga);
    pc::ConsoleDevice console(screen);
    pc::sim::SimKeyboard keyboard;
    keyboard.start();
    OutputTail output;
    auto drive = std::make_unique<cards::BottomlessDrive>(capacity);
    const cards::BottomlessDrive& card = *drive;
    pc::DosSetup setup;
    setup.command_tail = {'E', ':', 0x0D};
    setup.drives[4] = std::move(drive);
    setup.standard_input = &console;
    setup.standard_output = &output;
    setup.keyboard = &keyboard;
    pc::Dos dos(std::move(setup));
    pc::Machine machine{dos, bios, keyboard};

    EXPECT_EQ(pc::run_program(machine, sramprep::main), 0);
    EXPECT_EQ(card.blocks_taken(), capacity);
    EXPECT_EQ(output.last(15), "  1.677722E+07 ");
}

// "Permission denied" makes an 80-character report line, which the
// teletype wraps; the cursor shown at the end must still be below it.
TEST(Sramprep, TheCursorEndsBelowAReportThatFillsTheRow) {
    SimPc pc;
    pc.command_tail = "E:";
    pc.input = Target::File;
    auto card = pc.insert_card('E', cards::fresh());
    cards::put(*card.medium, {"DATA.FIL"}, "logged");
    card.faults->write_protected = true;

    EXPECT_EQ(pc.run(sramprep::main), 70);

    EXPECT_EQ(pc.screen().row_text(2).substr(0, 17), "Permission denied");
    EXPECT_EQ(pc.screen().row_text(2).substr(71), "0F3C:" + pc.screen().row_text(2).substr(76));
    EXPECT_EQ(pc.screen().row_text(3), std::string(80, ' '));
    EXPECT_EQ(pc.screen().cursor(), (pc::Position{4, 0}));
}

}  // namespace
