/*
 * Reads the kernel's mount list into Mount records. mount_table takes the whole text,
 * parse_mount_table cuts it into lines, and parse_line cuts a line into fields and keeps those
 * that Mount needs. Escapes are undone only after the split, since an escaped space must not
 * divide a field.
 */
#include "pc/posix/mount_table.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

namespace pc::posix {

namespace {

// A backslash counts as an escape only before three octal digits: "\040" gives 0*64 + 4*8 + 0 =
// 32, a space. Any other backslash is kept as it stands.
std::string unescaped(std::string_view field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
        // The min turns "not found" into the end of the line, so the last field needs no space
        // after it.
        const size_t end = std::min(line.find(' ', at), line.size());
        if (end > at)
            fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

// The whole text must be the number: "98x" and an empty field both fail.
template <class Number>
bool read_number(std::string_view text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc{} && end == text.data() + text.size();
}

// "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": the
// optional fields end at "-", then the type, the source and its options.
std::optional<Mount> parse_line(std::string_view line) {
    const std::vector<std::string_view> fields = fields_of(line);
    // Fields 0 to 5 are fixed, so the search for "-" starts at 6. In the example above "master:1"
    // is field 6, "-" is 7, the type 8 and the source 9.
    size_t separator = 6;
    while (separator < fields.size() && fields[separator] != "-")
        ++separator;
    // Also catches a line without "-", where the separator has run to the end of the fields.
    if (separator + 2 >= fields.size())
        return std::nullopt;
    Mount mount;
    const std::string_view device = fields[2];
    const size_t colon = device.find(':');
    if (!read_number(fields[0], mount.id) || colon == std::string_view::npos ||
        !read_number(device.substr(0, colon), mount.major) || !read_number(device.substr(colon + 1), mount.minor))
        return std::nullopt;
    mount.mount_point = unescaped(fields[4]);
    mount.type = unescaped(fields[separator + 1]);
    mount.source = unescaped(fields[separator + 2]);
    return mount;
}

}  // namespace

std::vector<Mount> parse_mount_table(std::string_view text) {
    std::vector<Mount> mounts;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (const std::optional<Mount> mount = parse_line(text.substr(at, end - at)))
            mounts.push_back(*mount);
        at = end + 1;
    }
    return mounts;
}

std::vector<Mount> mount_table() {
    std::ifstream file("/proc/self/mountinfo");
    std::ostringstream text;
    // If the file did not open, nothing is copied and the empty text parses to no mounts.
    text << file.rdbuf();
    return parse_mount_table(text.str());
}

}  // namespace pc::posix
