#pragma once
// The extended error of the last failed request (function 59h), on the DOS
// versions that keep one.

#include <optional>

#include "pc/dos/dos.h"

namespace front {

inline std::optional<pc::DosError> last_extended_error(pc::Dos& dos, pc::DosVersion version) {
    if (!version.at_least(3, 0))
        return std::nullopt;
    return dos.get_extended_error();
}

}  // namespace front
