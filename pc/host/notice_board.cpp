/*
 * Prints notices at once or holds them until `run_ended`, depending on the timing. Both ways end
 * in `print`, which passes the text through `printable`, so held and immediate notices are escaped
 * alike.
 */
#include "pc/host/notice_board.h"

#include <cstdint>

#include "pc/base/unexamined.h"

namespace pc::host {

namespace {

bool continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at the start of `text` that is no
// control; 0 when the first byte is to be escaped.
size_t printable_sequence(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(0);
    if (lead >= 0x20 && lead < 0x7F)
        return 1;
    size_t length = 0;
    uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if (!continuation(byte(i)))
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Indexed by sequence length, the smallest code that needs that many bytes. E0h 80h 80h
    // decodes to 0, below 800h, and is refused as overlong.
    static constexpr uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool overlong = code < shortest[length];
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool c1_control = code >= 0x80 && code <= 0x9F;
    // The last test is needed because a lead of F4h can still exceed Unicode's range: F4h 90h 80h
    // 80h gives 110000h.
    if (overlong || surrogate || c1_control || code > 0x10FFFF)
        return 0;
    return length;
}

}  // namespace

std::string printable(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    while (!text.empty()) {
        if (const size_t length = printable_sequence(text)) {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
        // Only one byte is escaped before trying again, so valid text right after a broken
        // sequence survives.
        const auto byte = static_cast<uint8_t>(text.front());
        out += "\\x";
        out += hex[byte >> 4];
        out += hex[byte & 0x0F];
        text.remove_prefix(1);
    }
    return out;
}

void NoticeBoard::post(const std::string& text) {
    if (timing_ == Timing::AfterTheRun)
        held_.push_back(text);
    else
        print(text);
}

void NoticeBoard::run_ended() {
    // Held notices come out in the order they were posted, and the list is emptied so that a
    // second call repeats none.
    timing_ = Timing::AsTheyArise;
    for (const std::string& text : held_)
        print(text);
    held_.clear();
}

// A standard error that fails loses the notice, and nothing else.
void NoticeBoard::print(const std::string& text) {
    // The line end is added after escaping, which would turn it into \x0A; a line break inside the
    // text does become that, keeping each notice on one line.
    const std::string line = printable(text) + "\n";
    output_may_be_lost(standard_error_.write(std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size())));
}

}  // namespace pc::host
