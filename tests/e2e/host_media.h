#pragma once
// Media that only the host can make, for the tests that run as root: a
// small tmpfs (a host file system that runs out of room) and a loop device
// (a block device on an image). Each goes with its object; where the host
// does not allow it, none is made and the test skips.

#include <memory>
#include <string>

namespace e2e {

class TmpfsMount {
public:
    // `size` as mount -o size= takes it: "1m".
    static std::unique_ptr<TmpfsMount> mount(const std::string& directory, const std::string& size);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

private:
    explicit TmpfsMount(std::string directory) : directory_(std::move(directory)) {}
    std::string directory_;
};

class LoopDevice {
public:
    static std::unique_ptr<LoopDevice> attach(const std::string& image);
    ~LoopDevice();
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    const std::string& path() const { return path_; }

private:
    explicit LoopDevice(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

}  // namespace e2e
