#include "pc/host/key_sequence.h"

namespace pc::host {

namespace {

constexpr uint8_t escape = 0x1B;

bool is_continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The bytes that a UTF-8 lead byte announces, 1 for anything else.
size_t utf8_length(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}

std::optional<size_t> utf8_key_length(std::span<const uint8_t> bytes) {
    const size_t wanted = utf8_length(bytes[0]);
    for (size_t i = 1; i < wanted; ++i) {
        if (i >= bytes.size())
            return std::nullopt;
        if (!is_continuation(bytes[i]))
            return i;  // a broken character ends where it breaks
    }
    return wanted;
}

// CSI: parameter and intermediate bytes, then a final byte 40h-7Eh.
std::optional<size_t> control_sequence_length(std::span<const uint8_t> bytes) {
    for (size_t i = 2; i < bytes.size(); ++i) {
        if (bytes[i] >= 0x40 && bytes[i] <= 0x7E)
            return i + 1;
        if (bytes[i] < 0x20 || bytes[i] > 0x3F)
            return i;  // not a sequence byte: the key ends before it
    }
    return std::nullopt;
}

std::optional<size_t> escape_key_length(std::span<const uint8_t> bytes) {
    if (bytes.size() < 2)
        return std::nullopt;
    switch (bytes[1]) {
    case '[':
        return control_sequence_length(bytes);
    case 'O':  // SS3: one more byte names the key
        return bytes.size() < 3 ? std::nullopt : std::optional<size_t>(3);
    case escape: {  // Alt with a key that sends a sequence itself
        const std::optional<size_t> rest = escape_key_length(bytes.subspan(1));
        return rest ? std::optional<size_t>(*rest + 1) : std::nullopt;
    }
    default:
        return 2;  // Alt with a plain key
    }
}

}  // namespace

std::optional<size_t> key_length(std::span<const uint8_t> bytes) {
    if (bytes.empty())
        return std::nullopt;
    if (bytes[0] == escape)
        return escape_key_length(bytes);
    return utf8_key_length(bytes);
}

}  // namespace pc::host
