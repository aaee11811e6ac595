/*
 * Converts characters and colours between code page 437 cells and console cells; the reverse
 * character lookup searches the forward one, so the two agree.
 */
#include "pc/windows/console_text.h"

#include "pc/host/terminal_text.h"

namespace pc::windows {

namespace {

constexpr WORD colour_bits = 0x00FF;

}  // namespace

wchar_t console_character(uint8_t ch) { return static_cast<wchar_t>(host::cp437_code_point(ch)); }

uint8_t cp437_byte(wchar_t character) {
    // The search starts at 1, so byte 0 is never returned.
    if (character == L' ' || character == L'\0')
        return ' ';
    for (int ch = 1; ch < 256; ++ch) {
        if (console_character(static_cast<uint8_t>(ch)) == character)
            return static_cast<uint8_t>(ch);
    }
    return '?';
}

WORD console_attribute(uint8_t attribute, WORD own) {
    if (attribute == host::normal_attribute)
        return own;
    // Bits above the colours stay: own 0x4007 with attribute 0x1F gives 0x401F.
    return static_cast<WORD>((own & ~colour_bits) | attribute);
}

uint8_t text_attribute(WORD console, WORD own) {
    if ((console & colour_bits) == (own & colour_bits))
        return host::normal_attribute;
    return static_cast<uint8_t>(console & colour_bits);
}

}  // namespace pc::windows
