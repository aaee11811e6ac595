#pragma once
// Readable IoError values in test failures.

#include <ostream>

#include "pc/base/io_error.h"

namespace pc {

inline void PrintTo(const IoError& error, std::ostream* out) {
    if (error.is_device())
        *out << "device error " << static_cast<int>(error.device);
    else
        *out << "DOS error " << static_cast<int>(error.code);
    *out << " (extended " << static_cast<int>(error.extended) << ")";
}

}  // namespace pc
