/*
 * Turns names and directory texts into the forms that drives use. normalize_8_3 does the checking
 * and upper-casing; to_fcb_name relies on it and only pads, so it must be given a normalized name.
 */
#include "pc/dos/dos_path.h"

#include <cstring>

namespace pc::inline dos {

namespace {

bool valid_name_char(unsigned char c) {
    if (c < 0x20 || c == 0x7F)
        return false;
    // The dot is in the list to catch a second one: "A.B.C" splits into "A" and "B.C", and the
    // extension is then refused. Bytes from 0x80 up are accepted.
    return std::strchr(" \"*+,/:;<=>?[\\]|.", c) == nullptr;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::optional<std::string> normalize_8_3(std::string_view name) {
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3)
        return std::nullopt;
    if (dot != std::string_view::npos && ext.empty() && dot + 1 != name.size())
        return std::nullopt;
    std::string out;
    for (char c : base) {
        if (!valid_name_char(static_cast<unsigned char>(c)))
            return std::nullopt;
        out.push_back(upper(c));
    }
    // A trailing dot is dropped, so "DATA." becomes "DATA".
    if (!ext.empty()) {
        out.push_back('.');
        for (char c : ext) {
            if (!valid_name_char(static_cast<unsigned char>(c)))
                return std::nullopt;
            out.push_back(upper(c));
        }
    }
    return out;
}

std::string to_fcb_name(std::string_view normalized_name) {
    std::string fcb(11, ' ');
    const size_t dot = normalized_name.find('.');
    const std::string_view base = normalized_name.substr(0, dot);
    // Overwrites blanks in place, so the length stays 11 as long as the base has at most 8
    // characters and the extension 3.
    fcb.replace(0, base.size(), base);
    if (dot != std::string_view::npos) {
        const std::string_view ext = normalized_name.substr(dot + 1);
        fcb.replace(8, ext.size(), ext);
    }
    return fcb;
}

DosPath split_directory(std::string_view directory) {
    DosPath path;
    while (!directory.empty()) {
        const size_t end = directory.find('\\');
        // Skips the empty piece before a leading or doubled backslash.
        if (end != 0)
            path.emplace_back(directory.substr(0, end));
        if (end == std::string_view::npos)
            break;
        directory.remove_prefix(end + 1);
    }
    return path;
}

}  // namespace pc::dos
