#pragma once
// A mount that a shell command makes for a test's life (mount -o loop,
// mount --bind, fusefat), undone by another (umount, fusermount -u) given
// the mount point, when the object goes or when the test asks.

#include <memory>
#include <string>

namespace support {

class CommandMount {
public:
    // Runs `command`, which mounts on `directory`; empty when it fails.
    static std::unique_ptr<CommandMount> make(const std::string& command, std::string directory,
                                              std::string unmount);
    ~CommandMount();
    CommandMount(const CommandMount&) = delete;
    CommandMount& operator=(const CommandMount&) = delete;

    const std::string& path() const { return directory_; }
    // Unmounts now, so that what the mount held reaches its medium; the
    // unmount command's exit status.
    int unmount();

private:
    CommandMount(std::string directory, std::string unmount)
        : directory_(std::move(directory)), unmount_(std::move(unmount)) {}

    std::string directory_;
    std::string unmount_;
    bool mounted_ = true;
};

}  // namespace support
