/*
 * Plays a terminal's output back onto a grid of cells. write() splits a frame into control
 * sequences, control bytes and UTF-8 glyphs; sequences move the cursor, set the scroll region or
 * change the current attribute, and glyphs are stored with that attribute. Cursor, region,
 * attribute and pending wrap carry over from one frame to the next, but a sequence must be
 * complete within its frame.
 */
#include "terminal_emulator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "pc/host/terminal_text.h"

namespace pc::host::test {

namespace {

uint8_t cp437_byte(char32_t code) {
    static const std::map<char32_t, uint8_t> bytes = [] {
        std::map<char32_t, uint8_t> table;
        // Counting down lets the lowest byte win should several share a code point. Byte 0 is left
        // out, so no glyph maps to it.
        for (int ch = 255; ch >= 1; --ch)
            table[cp437_code_point(static_cast<uint8_t>(ch))] = static_cast<uint8_t>(ch);
        return table;
    }();
    const auto found = bytes.find(code);
    if (found == bytes.end()) {
        ADD_FAILURE() << "glyph outside code page 437: U+" << std::hex << static_cast<uint32_t>(code);
        return '?';
    }
    return found->second;
}

std::vector<int> numbers(std::string_view parameters) {
    std::vector<int> values;
    std::string current;
    // The added semicolon closes the last number. "1;31" gives 1 and 31, and empty parameters give
    // a single 0, so callers may read values[0] without a check.
    for (char ch : std::string(parameters) + ";") {
        if (ch == ';') {
            values.push_back(current.empty() ? 0 : std::stoi(current));
            current.clear();
        } else {
            current.push_back(ch);
        }
    }
    return values;
}

constexpr int pc_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // terminal colour -> PC colour

}  // namespace

TerminalEmulator::TerminalEmulator(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns) * rows), bottom_(rows - 1) {}

std::string TerminalEmulator::row_text(int row) const {
    std::string text;
    for (int col = 0; col < columns_; ++col)
        text.push_back(static_cast<char>(at(row, col).ch));
    return text;
}

void TerminalEmulator::write(std::string_view frame) {
    ++frames_;
    bytes_ += frame.size();
    size_t i = 0;
    while (i < frame.size()) {
        const auto byte = static_cast<uint8_t>(frame[i]);
        if (byte == 0x1B) {
            ASSERT_LT(i + 1, frame.size()) << "escape at the end of a frame";
            ASSERT_EQ(frame[i + 1], '[') << "unknown escape";
            size_t end = i + 2;
            while (end < frame.size() && !(frame[end] >= 0x40 && frame[end] <= 0x7E))
                ++end;
            ASSERT_LT(end, frame.size()) << "control sequence cut off";
            control_sequence(frame.substr(i + 2, end - i - 2), frame[end]);
            i = end + 1;
        } else if (byte == '\n') {
            line_feed();
            ++i;
        } else if (byte == '\r') {
            col_ = 0;
            wrap_pending_ = false;
            ++i;
        } else if (byte < 0x20) {
            ADD_FAILURE() << "unexpected control byte " << static_cast<int>(byte);
            ++i;
        } else if (byte < 0x80) {
            glyph(byte);
            ++i;
        } else {
            // A lead byte from 0xE0 up means three bytes, otherwise two. E2 82 AC becomes 0x2,
            // then 0x82, then 0x20AC.
            const int length = byte >= 0xE0 ? 3 : 2;
            char32_t code = byte & (length == 3 ? 0x0F : 0x1F);
            for (int k = 1; k < length; ++k)
                code = (code << 6) | (static_cast<uint8_t>(frame[i + k]) & 0x3F);
            glyph(code);
            i += static_cast<size_t>(length);
        }
    }
}

// A failed ASSERT returns from this function only; write() then goes on behind the sequence.
void TerminalEmulator::control_sequence(std::string_view parameters, char final) {
    if (final == 'h' || final == 'l') {
        ASSERT_EQ(parameters, "?25") << "unknown mode";
        cursor_visible_ = final == 'h';
        return;
    }
    const std::vector<int> values = numbers(parameters);
    switch (final) {
    case 'H':
        // Positions count from 1 and a missing or zero one means 1. On 80 columns "5;200" lands on
        // row 4, column 79, counted from 0.
        row_ = std::clamp(std::max(values[0], 1) - 1, 0, rows_ - 1);
        col_ = std::clamp(std::max(values.size() > 1 ? values[1] : 1, 1) - 1, 0, columns_ - 1);
        wrap_pending_ = false;
        return;
    case 'r':
        // Both ends of the region are inclusive: "2;24" gives rows 1 to 23. Without parameters the
        // region is the whole screen again.
        top_ = parameters.empty() ? 0 : values[0] - 1;
        bottom_ = parameters.empty() ? rows_ - 1 : values[1] - 1;
        ASSERT_LT(top_, bottom_) << "scroll region of one row";
        row_ = 0;
        col_ = 0;
        wrap_pending_ = false;
        return;
    case 'm':
        select_rendition(parameters);
        return;
    default:
        ADD_FAILURE() << "unknown control sequence " << parameters << final;
    }
}

// The attribute holds the foreground in bits 0-2, intensity in bit 3, the background in bits 4-6
// and blink in bit 7. Each colour replaces its own bits only, so "0;97;44" goes 0x07, 0x0F, 0x1F,
// and a further 5 gives 0x9F.
void TerminalEmulator::select_rendition(std::string_view parameters) {
    for (int value : numbers(parameters)) {
        if (value == 0)
            attribute_ = 0x07;
        else if (value >= 30 && value <= 37)
            attribute_ = static_cast<uint8_t>((attribute_ & 0xF0) | pc_colour[value - 30]);
        else if (value >= 90 && value <= 97)
            attribute_ = static_cast<uint8_t>((attribute_ & 0xF0) | 0x08 | pc_colour[value - 90]);
        else if (value >= 40 && value <= 47)
            attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | (pc_colour[value - 40] << 4));
        else if (value == 5)
            attribute_ |= 0x80;
        else
            ADD_FAILURE() << "unknown rendition " << value;
    }
}

void TerminalEmulator::glyph(char32_t code) {
    // A glyph in the last column leaves the cursor there, and the wrap comes only with the next
    // glyph. The bottom right cell can thus be filled without scrolling the screen.
    if (wrap_pending_) {
        col_ = 0;
        line_feed();
    }
    at(row_, col_) = Cell{cp437_byte(code), attribute_};
    if (col_ == columns_ - 1)
        wrap_pending_ = true;
    else
        ++col_;
}

// The column stays as it is. Only the region's bottom row scrolls; on the last screen row below a
// region nothing moves.
void TerminalEmulator::line_feed() {
    wrap_pending_ = false;
    if (row_ == bottom_)
        scroll_region_up();
    else if (row_ < rows_ - 1)
        ++row_;
}

// The freed row takes the current rendition, as terminals with
// background-colour erase do.
void TerminalEmulator::scroll_region_up() {
    // Going from the top down, each row is copied before it is overwritten.
    for (int row = top_; row < bottom_; ++row)
        for (int col = 0; col < columns_; ++col)
            at(row, col) = at(row + 1, col);
    for (int col = 0; col < columns_; ++col)
        at(bottom_, col) = Cell{' ', attribute_};
}

}  // namespace pc::host::test
