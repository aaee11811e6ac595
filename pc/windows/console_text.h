#pragma once
// The PC's text cells as the Windows console holds them: the glyphs of
// code page 437 as UTF-16 characters, and a text attribute as the
// console's colours. Both use the same bits (foreground in bits 0-3,
// background in bits 4-7, blue, green, red, intensity), so an attribute
// passes as it is, blink showing as a bright background as it does on a
// PC with blinking off; only the normal attribute (light grey on black)
// is the console's own colours, whatever the user set them to.

#include <windows.h>

#include <cstdint>

namespace pc::windows {

wchar_t console_character(uint8_t ch);
// The code page 437 byte that shows `character`; '?' for one that none shows.
uint8_t cp437_byte(wchar_t character);

// `own`: the colours the console wrote text in when the run began.
WORD console_attribute(uint8_t attribute, WORD own);
uint8_t text_attribute(WORD console, WORD own);

}  // namespace pc::windows
