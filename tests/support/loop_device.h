#pragma once
// A loop device on an image, as a card in a card reader: attached with
// losetup where the host lets the test (root), detached at the end.

#include <memory>
#include <string>

namespace support {

class LoopDevice {
public:
    // Empty when losetup cannot attach one here.
    static std::unique_ptr<LoopDevice> attach(const std::string& image);
    ~LoopDevice();
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    const std::string path;  // "/dev/loop3"

private:
    explicit LoopDevice(std::string device) : path(std::move(device)) {}
};

}  // namespace support
