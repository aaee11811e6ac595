/*
 * Tests how key_length measures the first key in a run of terminal bytes. It gives the key's
 * length in bytes, or nothing while the bytes so far could still grow into a longer key.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pc/host/key_sequence.h"

namespace pc::host {
namespace {

std::optional<size_t> length_of(const std::string& bytes) {
    return key_length(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Bytes behind the first key do not count. An ESC in front adds one to the key it modifies, so Alt
// with cursor up is 1 + 3 = 4. A control byte inside a sequence ends it and is left for the next
// key, while a broken UTF-8 lead counts as one byte.
TEST(KeySequence, OneKeyAtTheStartOfWhatTheTerminalSent) {
    const struct {
        const char* what;
        std::string bytes;
        std::optional<size_t> length;
    } cases[] = {
        {"letter", "a", 1},
        {"letter, then more", "ab", 1},
        {"Ctrl-C", "\x03", 1},
        {"Enter", "\r", 1},
        {"lone ESC, until time tells", "\x1b", std::nullopt},
        {"cursor up", "\x1b[A", 3},
        {"cursor up, then a letter", "\x1b[Ax", 3},
        {"F5", "\x1b[15~", 5},
        {"Shift-F5", "\x1b[15;2~", 7},
        {"half a function key", "\x1b[15", std::nullopt},
        {"F1 in application mode", "\x1bOP", 3},
        {"half of SS3", "\x1bO", std::nullopt},
        {"Alt-x", "\x1bx", 2},
        {"Alt with cursor up", "\x1b\x1b[A", 4},
        {"sequence broken by a control", "\x1b[1\x03", 3},
        {"two-byte UTF-8", "\xc3\xa9", 2},
        {"three-byte UTF-8", "\xe2\x82\xac", 3},
        {"half a UTF-8 character", "\xe2\x82", std::nullopt},
        {"broken UTF-8", "\xc3x", 1},
        {"stray continuation byte", "\xa9", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(length_of(c.bytes), c.length) << c.what;
}

}  // namespace
}  // namespace pc::host
