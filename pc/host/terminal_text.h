#pragma once
// The PC's text cells as a terminal shows them: the glyphs of code page
// 437, the character set of the display memory, as UTF-8, and a text
// attribute (foreground in bits 0-3, background in bits 4-6, blink in bit
// 7) as the terminal's select-graphic-rendition sequence.

#include <cstdint>
#include <string>

namespace pc::host {

// The Unicode character that a PC shows for `ch`; NUL shows as a space.
char32_t cp437_code_point(uint8_t ch);

// Appends the UTF-8 form of the glyph of `ch` to `out`.
void append_cp437_glyph(std::string& out, uint8_t ch);

inline constexpr uint8_t normal_attribute = 0x07;

// The full rendition, reset first; the normal attribute (light grey on
// black) is the terminal's own default colours.
std::string sgr_for_attribute(uint8_t attribute);

}  // namespace pc::host
