#pragma once
// What a redirected standard output receives from a fill that ended with
// the number `last` on its progress line: CR LF, "Writing sector", the
// number items one after another, and a CR LF from the fit rule before an
// item that would pass column `width`.

#include <string>

#include "tests/support/concat.h"

namespace progress {

inline std::string stream(long last, size_t width = 80) {
    std::string expected = "\r\nWriting sector";
    size_t column = 15;
    for (long n = 1; n <= last; ++n) {
        const std::string item = support::concat(" ", std::to_string(n), " ");
        if (item.size() > width - (column - 1)) {
            expected += "\r\n";
            column = 1;
        }
        expected += item;
        column += item.size();
    }
    return expected;
}

}  // namespace progress
