/*
 * Reads single lines from sysfs and turns block device numbers from text to dev_t and from dev_t
 * to a directory path.
 */
#include "pc/posix/sysfs.h"

#include <sys/sysmacros.h>

#include <charconv>
#include <fstream>

namespace pc::posix {

std::optional<std::string> sysfs_line(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    // An empty file gives none, but an empty first line gives an empty string.
    if (!std::getline(file, line))
        return std::nullopt;
    return line;
}

namespace {

// All of `text` as one number.
bool whole_number(std::string_view text, unsigned& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Digits must fill the text: "17x" stops early, and an empty text or a number too large for
    // unsigned is an error.
    return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

std::optional<dev_t> parse_device_number(std::string_view text) {
    const size_t colon = text.find(':');
    unsigned major_number = 0;
    unsigned minor_number = 0;
    // "8:17" gives 8 and 17; "8:" and "8:1:2" give none.
    if (colon == std::string_view::npos || !whole_number(text.substr(0, colon), major_number) ||
        !whole_number(text.substr(colon + 1), minor_number))
        return std::nullopt;
    return makedev(major_number, minor_number);
}

std::string block_device_directory(dev_t device) {
    return "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

}  // namespace pc::posix
