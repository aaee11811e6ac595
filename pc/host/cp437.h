#pragma once
// The glyphs of code page 437, the character set of the PC's text display
// memory, as UTF-8 for a terminal.

#include <cstdint>
#include <string>

namespace pc::host {

// The Unicode character that a PC shows for `ch`; NUL shows as a space.
char32_t cp437_code_point(uint8_t ch);

// Appends the UTF-8 form of the glyph of `ch` to `out`.
void append_cp437_glyph(std::string& out, uint8_t ch);

}  // namespace pc::host
