#include "pc/host/terminal_view.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "terminal_emulator.h"
#include "tests/support/case_name.h"
#include "tests/support/concat.h"

namespace pc::host::test {
namespace {

using std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

// A clock that moves only when the test moves it.
struct FakeClock {
    TimePoint now{};
    TerminalView::Clock function() {
        return [this] { return now; };
    }
};

void fill_both(TextScreen& screen, TerminalEmulator& terminal, uint8_t seed) {
    for (int row = 0; row < screen.rows(); ++row) {
        for (int col = 0; col < screen.columns(); ++col) {
            const Cell cell{static_cast<uint8_t>('A' + (row * 7 + col + seed) % 26), 0x07};
            screen.write_cell(row, col, cell);
            terminal.at(row, col) = cell;
        }
    }
}

void expect_same_cells(const TextScreen& screen, const TerminalEmulator& terminal, const std::string& when) {
    for (int row = 0; row < screen.rows(); ++row) {
        for (int col = 0; col < screen.columns(); ++col) {
            const Cell& model = screen.cell(row, col);
            const Cell& shown = terminal.at(row, col);
            ASSERT_TRUE(model == shown) << when << ": cell " << row << "," << col << " model '" << model.ch << "'/"
                                        << int(model.attr) << " terminal '" << shown.ch << "'/" << int(shown.attr);
        }
    }
}

// Whatever the program does to the model, and whenever the frames fall,
// a terminal that started out showing what the model held ends up showing
// exactly what the model holds, with the cursor where the model has it.
struct Seed {
    uint32_t value;
};

std::string name_of(const Seed& seed) { return support::concat("seed ", std::to_string(seed.value)); }

std::vector<Seed> seeds(uint32_t count) {
    std::vector<Seed> all;
    for (uint32_t value = 1; value <= count; ++value)
        all.push_back({value});
    return all;
}

class RandomWork : public ::testing::TestWithParam<Seed> {};

TEST_P(RandomWork, TerminalMatchesModelAtEveryFlushAndAtTheEnd) {
    std::mt19937 random(GetParam().value);
    const int columns = 20 + static_cast<int>(random() % 61);
    const int rows = 3 + static_cast<int>(random() % 23);
    TextScreen screen(columns, rows);
    TerminalEmulator terminal(columns, rows);
    fill_both(screen, terminal, static_cast<uint8_t>(GetParam().value));
    FakeClock clock;
    TerminalView view(screen, terminal, clock.function());
    auto pick = [&](int limit) { return static_cast<int>(random() % static_cast<uint32_t>(limit)); };
    auto attribute = [&] { return pick(4) == 0 ? static_cast<uint8_t>(pick(256)) : uint8_t{0x07}; };

    for (int step = 0; step < 3000; ++step) {
        clock.now += milliseconds(pick(12));
        switch (pick(10)) {
        case 0:
        case 1:
        case 2:
            screen.write_cell(pick(rows), pick(columns), Cell{static_cast<uint8_t>(1 + pick(255)), attribute()});
            break;
        case 3:  // the console's text window
            screen.scroll_up(0, 0, rows - 2, columns - 1, 1 + pick(2), 0x07);
            break;
        case 4: {  // any band of whole rows, by any count, also clearing it
            const int top = pick(rows);
            const int bottom = top + pick(rows - top);
            screen.scroll_up(top, 0, bottom, columns - 1, pick(bottom - top + 3), attribute());
            break;
        }
        case 5: {  // a window narrower than the screen
            const int left = pick(columns);
            screen.scroll_up(0, left, rows - 1, left + pick(columns - left), pick(3), 0x07);
            break;
        }
        case 6: {
            static constexpr uint8_t teletype_bytes[] = {'x', 'y', '\r', '\n', 0x08, 0x07, 0xB2};
            screen.teletype(teletype_bytes[pick(static_cast<int>(std::size(teletype_bytes)))]);
            break;
        }
        case 7:
            screen.set_cursor({pick(rows), pick(columns)});
            break;
        case 8:
            screen.set_cursor_shape(pick(2) ? CursorShape{0x26, 7} : CursorShape{6, 7});
            break;
        default:
            view.flush();
            expect_same_cells(screen, terminal, "after flush at step " + std::to_string(step));
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            ASSERT_EQ(terminal.cursor(), screen.cursor());
            ASSERT_EQ(terminal.cursor_visible(), !screen.cursor_shape().hidden());
            break;
        }
    }
    // At the start of a line, so that the end leaves the terminal as the model.
    screen.set_cursor({screen.cursor().row, 0});
    view.finish();
    expect_same_cells(screen, terminal, "at the end");
    EXPECT_EQ(terminal.cursor(), screen.cursor());
    EXPECT_TRUE(terminal.cursor_visible());
    EXPECT_EQ(terminal.rendition(), 0x07);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomWork, ::testing::ValuesIn(seeds(40)), support::CaseName());

// The console's way at the bottom of the screen: the model starts blank,
// the terminal shows the shell's lines; the window (all rows but the last)
// scrolls up under the program's lines, and the last row keeps its text.
TEST(TerminalView, WindowScrollKeepsTheLastRowAndTheLinesAbove) {
    const int columns = 12;
    const int rows = 5;
    TextScreen screen(columns, rows);
    TerminalEmulator terminal(columns, rows);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < 6; ++col)
            terminal.at(row, col).ch = static_cast<uint8_t>("shell"[col % 5] + (col == 5 ? row + 1 - 's' + '0' : 0));
    FakeClock clock;
    TerminalView view(screen, terminal, clock.function());
    for (const char* line : {"one", "two"}) {
        screen.scroll_up(0, 0, rows - 2, columns - 1, 1, 0x07);
        for (int col = 0; line[col]; ++col)
            screen.write_cell(rows - 2, col, Cell{static_cast<uint8_t>(line[col]), 0x07});
    }
    view.finish();
    EXPECT_EQ(terminal.row_text(0), "shell3      ");
    EXPECT_EQ(terminal.row_text(1), "shell4      ");
    EXPECT_EQ(terminal.row_text(2), "one         ");
    EXPECT_EQ(terminal.row_text(3), "two         ");
    EXPECT_EQ(terminal.row_text(4), "shell5      ");
}

// The fill's progress line: the number rewritten in place block after
// block. One second of it at 100,000 blocks costs about one frame per
// interval, and the last frame shows the last number.
TEST(TerminalView, RewritesInPlaceCostAFewFramesAndEndExact) {
    TextScreen screen(80, 25);
    TerminalEmulator terminal(80, 25);
    FakeClock clock;
    TerminalView view(screen, terminal, clock.function());
    screen.set_cursor_shape({0x26, 7});
    const std::string head = "Writing sector";
    for (size_t col = 0; col < head.size(); ++col)
        screen.write_cell(10, static_cast<int>(col), Cell{static_cast<uint8_t>(head[col]), 0x07});
    const int blocks = 100000;
    for (int block = 1; block <= blocks; ++block) {
        clock.now += std::chrono::microseconds(10);
        const std::string item = support::concat(" ", std::to_string(block), " ");
        screen.set_cursor({10, 14});
        for (size_t i = 0; i < item.size(); ++i)
            screen.write_cell(10, 14 + static_cast<int>(i), Cell{static_cast<uint8_t>(item[i]), 0x07});
        screen.set_cursor({10, 14 + static_cast<int>(item.size())});
    }
    const auto frames_per_second = std::chrono::seconds(1) / TerminalView::frame_interval;
    EXPECT_LE(terminal.frames(), frames_per_second + 1);
    EXPECT_LE(terminal.bytes(), static_cast<size_t>(terminal.frames()) * 40);
    screen.set_cursor_shape({6, 7});
    view.finish();
    EXPECT_EQ(terminal.row_text(10).substr(0, 23), "Writing sector 100000  ");
    EXPECT_EQ(terminal.cursor(), (Position{11, 0})) << "the line ended for the shell";
    EXPECT_EQ(screen.cursor(), (Position{10, 22}));
    EXPECT_TRUE(terminal.cursor_visible());
}

// While the program writes with its cursor hidden, the terminal's cursor
// stays hidden; a frame drawn while the model's cursor shows hides it only
// for the drawing.
TEST(TerminalView, CursorHiddenWhileTheProgramWritesAndShownAtTheEnd) {
    TextScreen screen(10, 4);
    TerminalEmulator terminal(10, 4);
    FakeClock clock;
    TerminalView view(screen, terminal, clock.function());
    screen.set_cursor_shape({0x26, 7});
    screen.write_cell(1, 1, Cell{'a', 0x07});
    EXPECT_FALSE(terminal.cursor_visible());
    clock.now += milliseconds(100);
    screen.write_cell(1, 2, Cell{'b', 0x07});
    EXPECT_FALSE(terminal.cursor_visible());
    screen.set_cursor_shape({6, 7});
    screen.set_cursor({2, 3});
    view.finish();
    EXPECT_TRUE(terminal.cursor_visible());
    EXPECT_EQ(terminal.cursor(), (Position{3, 0}));
    EXPECT_EQ(terminal.row_text(1), " ab       ");
}

// A run that ends inside the bottom row: the terminal scrolls for the
// shell's prompt, and the model keeps its own screen.
TEST(TerminalView, ALineLeftOpenIsEndedForTheShell) {
    TextScreen screen(10, 4);
    TerminalEmulator terminal(10, 4);
    TerminalView view(screen, terminal);
    screen.write_cell(3, 0, Cell{'a', 0x07});
    screen.write_cell(3, 1, Cell{'b', 0x07});
    screen.set_cursor({3, 2});
    view.finish();
    EXPECT_EQ(terminal.row_text(2), "ab        ");
    EXPECT_EQ(terminal.row_text(3), "          ");
    EXPECT_EQ(terminal.cursor(), (Position{3, 0}));
    EXPECT_EQ(screen.cursor(), (Position{3, 2}));
    EXPECT_EQ(screen.cell(3, 0).ch, 'a');
}

TEST(TerminalView, ARunThatNeverTouchesTheScreenSendsNothing) {
    TextScreen screen(10, 4);
    TerminalEmulator terminal(10, 4);
    {
        TerminalView view(screen, terminal);
    }
    EXPECT_EQ(terminal.bytes(), 0u);
}

}  // namespace
}  // namespace pc::host::test
