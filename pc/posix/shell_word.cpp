/*
 * Writes a path so that a POSIX shell reads it as one word: plain characters pass unchanged,
 * anything else is single-quoted, and an empty path becomes ''.
 */
#include "pc/posix/shell_word.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace pc::posix {

std::string shell_word(const std::string& path) {
    const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
    });
    if (plain)
        return path;
    std::string quoted = "'";
    // No escape works inside single quotes, so each quote closes, adds \' and reopens: it's
    // becomes 'it'\''s'.
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace pc::posix
