// The data file channel: text through the 512-byte buffer and whole blocks
// of a constant handed to DOS from where they lie go to the file in
// the order they came, one DOS write per full buffer, and the close hands
// over what is left.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "front/constant_text.h"
#include "pc/sim/sim_pc.h"
#include "tests/front/test_program.h"
#include "tests/programs/card_fixture.h"

namespace {

using pc::sim::SimPc;

// Exactly one buffer long, so a single append makes a whole block; static storage keeps the bytes
// at one address throughout the run.
constexpr std::array<char, 512> block_of_spaces = [] {
    std::array<char, 512> block;
    block.fill(' ');
    return block;
}();
constexpr std::array<char, 3> short_constant = {'a', 'b', 'c'};

struct ChannelCase {
    const char* name;
    std::function<void(front::Runtime&)> appends;
    std::string contents;
    std::vector<int> write_counts;  // after the open's cut-off write of 0
};

void PrintTo(const ChannelCase& c, std::ostream* out) { *out << c.name; }

class DataFileChannel : public testing::TestWithParam<ChannelCase> {};

TEST_P(DataFileChannel, WritesWhatCameInItsOrder) {
    const ChannelCase& c = GetParam();
    SimPc pc;
    // Held here as well, so that the card's files can be read back after the run.
    auto medium = cards::fresh();
    pc.insert_card('E', medium);

    EXPECT_EQ(testprog::run(pc, [&c](front::Runtime& run) {
                  run.open_data_file("E:DATA.FIL");
                  c.appends(run);
                  run.close_all_files();
              }),
              0);

    EXPECT_EQ(cards::contents(*medium, {"DATA.FIL"}), c.contents);
    // A DOS write of zero bytes cuts the file at the current position, so this entry comes before
    // any data.
    std::vector<std::string> expected{"40h drive E handle 5 count 0 -> ok 0"};
    for (const int count : c.write_counts)
        expected.push_back("40h drive E handle 5 count " + std::to_string(count) + " -> ok " + std::to_string(count));
    // Comparing the full list also fails on a surplus write, such as an empty one at the close
    // when the buffer holds nothing.
    EXPECT_EQ(pc.trace({"40h drive E"}), expected);
}

const std::string spaces(512, ' ');

INSTANTIATE_TEST_SUITE_P(Appends, DataFileChannel, testing::Values(
    ChannelCase{"ConstantBlocks",
                [](front::Runtime& run) {
                    // With nothing buffered, each block goes out alone as 512 bytes, and the close
                    // adds no write.
                    run.append(front::ConstantText(block_of_spaces));
                    run.append(front::ConstantText(block_of_spaces));
                },
                spaces + spaces, {512, 512}},
    ChannelCase{"TextThenAConstantBlock",
                [](front::Runtime& run) {
                    // The two letters occupy the buffer first, so the first write is "xy" plus 510
                    // spaces and the close writes the other 2.
                    run.append("xy");
                    run.append(front::ConstantText(block_of_spaces));
                },
                "xy" + spaces, {512, 2}},
    ChannelCase{"AConstantBlockThenText",
                [](front::Runtime& run) {
                    run.append(front::ConstantText(block_of_spaces));
                    // The text displaces the block after it: 1026 bytes go out as 512 spaces, then
                    // "xy" with 510 spaces, then 2 at the close.
                    run.append("xy");
                    run.append(front::ConstantText(block_of_spaces));
                },
                spaces + "xy" + spaces, {512, 512, 2}},
    ChannelCase{"AShortConstant",
                [](front::Runtime& run) {
                    // A constant shorter than a block waits in the buffer as text does: 3 + 512 =
                    // 515 bytes, written as 512 and 3.
                    run.append(front::ConstantText(short_constant));
                    run.append(front::ConstantText(block_of_spaces));
                },
                "abc" + spaces, {512, 3}}),
    [](const testing::TestParamInfo<ChannelCase>& info) { return std::string(info.param.name); });

}  // namespace
