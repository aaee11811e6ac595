#pragma once
// A text attribute of the PC (foreground in bits 0-3, background in bits
// 4-6, blink in bit 7) as the terminal's select-graphic-rendition sequence.

#include <cstdint>
#include <string>

namespace pc::host {

inline constexpr uint8_t normal_attribute = 0x07;

// The full rendition, reset first; the normal attribute (light grey on
// black) is the terminal's own default colours.
std::string sgr_for_attribute(uint8_t attribute);

}  // namespace pc::host
