#include "tests/support/preload.h"

#include <climits>
#include <cstdlib>

namespace support {

// A sanitizer runtime wants to come first among the libraries; the
// preloaded one comes before it, which is harmless.
std::vector<std::string> preload_environment(const std::string& library) {
    const char* options = std::getenv("ASAN_OPTIONS");
    return {"LD_PRELOAD=" + library,
            "ASAN_OPTIONS=" + std::string(options ? options : "") + (options && *options ? ":" : "") +
                "verify_asan_link_order=0"};
}

std::string canonical_path(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace support
