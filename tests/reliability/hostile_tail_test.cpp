// Hostile command tails and environments on the simulated PC: every byte
// as a drive letter, NUL and tabs, bytes 80h to FFh, tails of 126 bytes,
// long and odd "NO87=" values. Each run ends as the rules of the command
// tail and of the open give, never in a crash.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hardprep/hardprep.h"
#include "pc/sim/sim_pc.h"
#include "sramprep/sramprep.h"
#include "tests/programs/card_fixture.h"
#include "tests/programs/usage_screens.h"
#include "tests/reliability/tail_rules.h"

namespace reliability {
namespace {

using pc::sim::SimPc;
using pc::sim::Target;

// What one run left behind. The two flags are read from the cards after the run, so a file on the
// wrong drive shows as clearly as a missing one.
struct Ran {
    std::optional<uint8_t> status;
    std::string output;
    bool c_has_data_file;
    bool e_has_data_file;
};

// Each call builds a new PC, so no run sees the files of another. Cards sit in both C and E, and
// input and output are redirected to files, so the output can be compared byte by byte.
Ran run_hardprep(const std::string& tail, const std::vector<std::string>& environment = {}) {
    SimPc pc;
    pc.command_tail = tail;
    pc.output = Target::File;
    pc.input = Target::File;
    pc.environment = environment;
    auto c = pc.insert_card('C', cards::fresh());
    auto e = pc.insert_card('E', cards::fresh());
    Ran ran;
    ran.status = pc.run(hardprep::main);
    ran.output = pc.output_bytes();
    ran.c_has_data_file = cards::entry(*c.medium, "DATA.FIL").has_value();
    ran.e_has_data_file = cards::entry(*e.medium, "DATA.FIL").has_value();
    // Owed by every run, whether it fills a card, shows the usage screen or fails, and so checked
    // here and not with the rules of the tail.
    EXPECT_EQ(pc.dos().open_file_handles(), 0);
    EXPECT_TRUE(pc.vectors_restored());
    return ran;
}

// Judges a run by what expected_for_tail works out from the same tail: the usage screen, a silent
// fill with status 0, or a failure with its own status. `before` is output that must come ahead of
// all that; it is cut off before the rest is compared.
void expect_as_the_rules_say(const std::string& tail, const Ran& ran, const std::string& before = "") {
    const TailOutcome expected = expected_for_tail(tail);
    SCOPED_TRACE("tail " + ::testing::PrintToString(tail));
    // Has to stop the check on a mismatch: with output shorter than `before`, the substr below
    // would throw.
    ASSERT_EQ(ran.output.compare(0, before.size(), before), 0);
    const std::string output = ran.output.substr(before.size());
    if (expected.usage) {
        EXPECT_EQ(ran.status, usage_screens::exit_status);
        EXPECT_EQ(output, usage_screens::as_stream(usage_screens::hardprep));
    } else if (expected.drive) {
        EXPECT_EQ(ran.status, 0);
        EXPECT_EQ(output, "");
    } else {
        EXPECT_EQ(ran.status, expected.failure);
        // Only the line break that opens a failure report is held to here, not its wording.
        EXPECT_EQ(output.substr(0, 2), "\r\n");
    }
    // Holds for all three outcomes: where no drive is expected, neither card may have the file.
    EXPECT_EQ(ran.c_has_data_file, expected.drive == 'C');
    EXPECT_EQ(ran.e_has_data_file, expected.drive == 'E');
}

TEST(HostileTail, EveryByteAsTheDriveLetter) {
    for (int byte = 0; byte < 256; ++byte) {
        // The braces make a string of exactly two characters, so byte 0 stays in the tail and does
        // not end it.
        const std::string tail{static_cast<char>(byte), ':'};
        expect_as_the_rules_say(tail, run_hardprep(tail));
    }
}

TEST(HostileTail, EveryByteAfterTheLetter) {
    for (int byte = 0; byte < 256; ++byte) {
        // The byte is tried in two places: between letter and colon, and after a complete drive. A
        // space, for example, gives "E :" and "e: x".
        const std::string tail{'E', static_cast<char>(byte), ':'};
        expect_as_the_rules_say(tail, run_hardprep(tail));
        const std::string after{'e', ':', static_cast<char>(byte), 'x'};
        expect_as_the_rules_say(after, run_hardprep(after));
    }
}

TEST(HostileTail, NulTabsHighBytesAndLongTails) {
    // 128 bytes, 80h to FFh, cut below to 124 or 126 where the tail is to stay at 126 bytes.
    std::string high;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        high.push_back(static_cast<char>(byte));
    // The literals with a NUL inside need their length given, or the string would end at the NUL.
    // Padded tails such as "E:" with 124 tabs come to 126 bytes; the last one, with 302, goes far
    // beyond that.
    const std::string tails[] = {
        std::string("\0E:", 3),
        std::string("E\0:", 3),
        std::string("E:\0\xFF\xFE", 5),
        std::string(" \0 E:", 5),
        "\tE:",
        "E\t:",
        "\t\t\t\t",
        " \t E:",
        "E:" + std::string(124, '\t'),
        "E:" + high.substr(0, 124),
        high.substr(0, 126),
        std::string(126, ' '),
        std::string(125, ' ') + "E",
        std::string(124, ' ') + "E:",
        std::string(126, ':'),
        std::string(126, '\xFF'),
        "\xFF:" + std::string(124, 'E'),
        "e:\r" + high,
        "\r" + std::string("E:"),
        "E:\\..\\..\\" + std::string(100, '.'),
        "E:" + std::string(300, 'x'),
    };
    for (const std::string& tail : tails)
        expect_as_the_rules_say(tail, run_hardprep(tail));
}

TEST(HostileEnvironment, NoSoftwareFloatingPointValueIsEchoedWhateverItHolds) {
    // Starts at 1, since a NUL ends an environment string. The first byte is 01h and not a space,
    // so the value is expected back whole.
    std::string odd;
    for (int byte = 1; byte < 256; ++byte)
        odd.push_back(static_cast<char>(byte));
    const std::string long_value(32 * 1024, 'v');
    struct Case {
        std::vector<std::string> environment;
        std::string echoed;
    };
    // Leading spaces are dropped, and a value of nothing but spaces echoes not even a line break.
    // The name must match in upper case and from the start of the string. Of two NO87 entries the
    // first counts: "NO87==" has the value "=".
    const Case cases[] = {
        {{"NO87=" + long_value}, long_value + "\r\n"},
        {{"NO87=" + odd}, odd + "\r\n"},
        {{"NO87=" + std::string(1000, ' ') + "x"}, "x\r\n"},
        {{"NO87=" + std::string(1000, ' ')}, ""},
        {{"NO87"}, ""},
        {{"no87=lower"}, ""},
        {{"XNO87=inside"}, ""},
        {{"=", "", "NO87==", "NO87=second"}, "=\r\n"},
        {std::vector<std::string>(2000, "PATH=C:\\DOS"), ""},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters, so that a failure does not print the value of 32 KB.
        SCOPED_TRACE(::testing::PrintToString(c.environment.front().substr(0, 40)));
        // The echo comes ahead of a fill and of the usage screen alike, so each environment is run
        // with a good tail and with an empty one.
        expect_as_the_rules_say("E:", run_hardprep("E:", c.environment), c.echoed);
        expect_as_the_rules_say("", run_hardprep("", c.environment), c.echoed);
    }
}

// The value is made of control characters: 5000 times 07h, then an escape sequence, a tab and a
// backspace. Output is not redirected here, unlike in run_hardprep.
TEST(HostileEnvironment, ALongEchoGoesToTheScreenAndTheFillStillRuns) {
    SimPc pc;
    pc.command_tail = "E:";
    pc.environment = {"NO87=" + std::string(5000, '\x07') + "\x1B[2J\t\b"};
    pc.keyboard.typed_after = "k";
    auto card = pc.insert_card('E', cards::fresh());
    EXPECT_EQ(pc.run(sramprep::main), 0);
    EXPECT_GT(cards::entry(*card.medium, "DATA.FIL")->size, 0u);
    EXPECT_EQ(pc.dos().open_file_handles(), 0);
}

}  // namespace
}  // namespace reliability
