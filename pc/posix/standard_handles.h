#pragma once
// The process's standard handles as DOS's.
//
// Standard handles that the caller left closed (a job started with ">&-",
// as cron or a service manager may) are opened on /dev/null, as daemons
// do, before the run opens anything: otherwise the first file opened, a
// card image, would take the number of standard output or standard error,
// and the program's text would land on the card.
//
// Standard output, when it is not the console, is served as DOS would
// serve each kind: /dev/null is the NUL device (no system call at all); a
// regular file is a disk file whose bytes DOS gathers before they go to
// the medium (BufferedFileStream), and so is a pipe, which DOS makes of a
// temporary file; a terminal or another device gets every write at once.

#include <memory>

#include "pc/host/buffered_file_stream.h"
#include "pc/std_stream.h"

namespace pc::host {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. False
// when /dev/null cannot be opened: then nothing else may be opened safely.
bool open_closed_standard_handles();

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

class StandardOutput {
public:
    explicit StandardOutput(int fd);

    StdStream& stream() { return *stream_; }
    // What a file has gathered goes to it now.
    void flush();

private:
    std::unique_ptr<StdStream> stream_;
    BufferedFileStream* file_ = nullptr;  // when stream_ is one
};

}  // namespace pc::host
