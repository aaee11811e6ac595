/*
 * Creates a uniquely named directory and removes its whole tree on destruction.
 */
#include "tests/support/scratch_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace support {

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cardprep-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // mkdtemp gives the owner alone access; chmod, unlike a creation mode, is not narrowed by the
    // umask.
    chmod(path_.c_str(), 0777);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace support
