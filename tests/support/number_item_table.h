#pragma once
// The console layer's documented number items: a value and the item shown
// for it. Each case is named after its value: the item of -2.5 is
// "OfMinus2Point5".

#include <charconv>
#include <cstdio>
#include <ostream>
#include <string>

namespace support {

struct NumberItemCase {
    float value;
    const char* item;
};

// The shortest text that reads back as the value, spelled in words where a
// test name has no character for it: "-0" and "0" name two cases.
inline std::string name_of(const NumberItemCase& c) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, c.value);
    std::string name = "of ";
    for (const char* p = text; p != written.ptr; ++p) {
        switch (*p) {
        case '-': name += " minus "; break;
        case '.': name += " point "; break;
        case 'e': name += " E "; break;
        case '+': break;
        default: name += *p;
        }
    }
    return name;
}

inline void PrintTo(const NumberItemCase& c, std::ostream* out) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g -> \"%s\"", static_cast<double>(c.value), c.item);
    *out << text;
}

inline constexpr NumberItemCase documented_number_items[] = {
    {0.0f, " 0 "},
    {1.0f, " 1 "},
    {9.0f, " 9 "},
    {10.0f, " 10 "},
    {512.0f, " 512 "},
    {65535.0f, " 65535 "},
    {1000000.0f, " 1000000 "},
    {9999999.0f, " 9999999 "},
    {10000000.0f, " 1E+07 "},
    {12345678.0f, " 1.234568E+07 "},
    {16777215.0f, " 1.677722E+07 "},
    {16777216.0f, " 1.677722E+07 "},
    {-2.5f, "-2.5 "},
    {0.1f, " .1 "},
    {0.0012f, " .0012 "},
    {0.0000001f, " .0000001 "},
    {0.00000001f, " 1E-08 "},
    {0.001234567f, " 1.234567E-03 "},
};

}  // namespace support
