#pragma once
// The text of a notice as it may go to a terminal: a path from the
// environment can hold any byte, and a control byte printed as it is would
// steer the user's terminal (clear it, retitle it, hide what follows).

#include <string>
#include <string_view>

namespace pc::host {

// `text` with every control byte (C0, DEL, and the C1 controls U+0080 to
// U+009F) and every byte that is no part of valid UTF-8 written as \xHH.
std::string printable(std::string_view text);

}  // namespace pc::host
