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
// A pipe or FIFO is written through a description of the program's own
// that never blocks (where the system lets it open one), and its waits for
// room end when an ending signal comes: a full pipe that nobody reads holds up neither the signal's
// handler nor the end of the run (the text that does not fit is lost).

#include <memory>

#include "pc/host/buffered_file_stream.h"
#include "pc/posix/file_descriptor.h"
#include "pc/dos/std_stream.h"

namespace pc::posix {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. False
// when /dev/null cannot be opened: then nothing else may be opened safely.
bool open_closed_standard_handles();

// A file descriptor as a stream of bytes: a file, a pipe, or a terminal
// served as a plain stream; every write goes out at once, waiting for room
// on a non-blocking descriptor by `wait`.
class FdStream final : public StdStream {
public:
    FdStream(int fd, uint16_t info, WaitForRoom wait = wait_for_room) : fd_(fd), info_(info), wait_(wait) {}
    uint16_t device_info() const override { return info_; }
    // A lost reader is not a failure (the bytes are gone); a full disk
    // behind the redirection gives a short count.
    IoResult<uint32_t> write(std::span<const uint8_t> data) override;

private:
    int fd_;
    uint16_t info_;
    WaitForRoom wait_;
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
    OwnedFd without_blocking_;  // the pipe's own description, when it is one; outlives stream_
    std::unique_ptr<StdStream> stream_;
    host::BufferedFileStream* file_ = nullptr;  // when stream_ is one
};

}  // namespace pc::posix
