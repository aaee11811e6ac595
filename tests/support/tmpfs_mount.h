#pragma once
// A small tmpfs mounted on a directory for a test's life: a mounted card as
// the programs meet one. Mounting needs root; elsewhere the test is skipped.

#include <memory>
#include <string>

namespace support {

class TmpfsMount {
public:
    // Empty when mounting is not allowed here. `options` as for mount -o,
    // such as "size=64k" or "size=64k,mode=0".
    static std::unique_ptr<TmpfsMount> mount(const std::string& directory, const std::string& options);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool remount_read_only();

private:
    explicit TmpfsMount(std::string directory) : directory_(std::move(directory)) {}
    std::string directory_;
};

}  // namespace support
