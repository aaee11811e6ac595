#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pc/host/terminal_text.h"

namespace pc::host {
namespace {

TEST(Cp437, GlyphsAsUtf8) {
    const struct {
        uint8_t ch;
        std::string utf8;
    } cases[] = {
        {'A', "A"},           {' ', " "},           {'~', "~"},
        {0x00, " "},          {0x01, "\u263A"},     {0x7F, "\u2302"},
        {0x80, "\u00C7"},     {0xB0, "\u2591"},     {0xC4, "\u2500"},
        {0xDB, "\u2588"},     {0xE1, "\u00DF"},     {0xFE, "\u25A0"},
        {0xFF, "\u00A0"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_cp437_glyph(out, c.ch);
        EXPECT_EQ(out, c.utf8) << "byte " << int(c.ch);
    }
}

// A terminal shows 255 different glyphs for the 255 bytes other than NUL.
TEST(Cp437, EveryByteHasItsOwnGlyph) {
    std::set<char32_t> seen;
    for (int ch = 1; ch < 256; ++ch)
        seen.insert(cp437_code_point(static_cast<uint8_t>(ch)));
    EXPECT_EQ(seen.size(), 255u);
}

TEST(AttributeSgr, PcColoursInTerminalOrder) {
    const struct {
        uint8_t attribute;
        std::string sgr;
    } cases[] = {
        {0x07, "\x1b[0m"},          // the normal attribute: the terminal's defaults
        {0x70, "\x1b[0;30;47m"},    // reverse video
        {0x1F, "\x1b[0;97;44m"},    // bright white on blue
        {0x4E, "\x1b[0;93;41m"},    // yellow on red
        {0x03, "\x1b[0;36;40m"},    // cyan on black
        {0x82, "\x1b[0;32;40;5m"},  // blinking green
    };
    for (const auto& c : cases)
        EXPECT_EQ(sgr_for_attribute(c.attribute), c.sgr) << "attribute " << int(c.attribute);
}

}  // namespace
}  // namespace pc::host
