#pragma once
// Standard input and output of the process as DOS's standard handles.

#include "pc/std_stream.h"

namespace pc::host {

// A file descriptor as a stream of bytes: a file, a pipe, or a terminal
// served as a plain stream; every write goes out at once.
class FdStream final : public StdStream {
public:
    FdStream(int fd, uint16_t info) : fd_(fd), info_(info) {}
    uint16_t device_info() const override { return info_; }
    // A lost reader is not a failure (the bytes are gone); a full disk
    // behind the redirection gives a short count.
    IoResult<uint32_t> write(std::span<const uint8_t> data) override;

private:
    int fd_;
    uint16_t info_;
};

// The device information word that DOS would give for what `fd` is.
uint16_t device_info_of(int fd, bool terminal_is_console);

// Whether `fd` is /dev/null (character device 1:3), which is DOS's NUL.
bool is_null_device(int fd);

}  // namespace pc::host
