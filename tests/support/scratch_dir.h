#pragma once
// A fresh directory under the temporary directory for one test, removed
// with everything in it when the object goes. Open to every user, so that
// programs run as an unprivileged user reach what the test puts there.

#include <string>

namespace support {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace support
