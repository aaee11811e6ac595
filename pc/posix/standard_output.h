#pragma once
// Standard output as DOS's handle 1 when it is not the console, each kind
// as DOS would serve it: /dev/null is the NUL device (no system call at
// all); a regular file is a disk file whose bytes DOS gathers before they
// go to the medium (BufferedFileStream), and so is a pipe, which DOS makes
// of a temporary file; a terminal or another device gets every write at
// once.

#include <memory>

#include "pc/host/buffered_file_stream.h"
#include "pc/posix/host_streams.h"

namespace pc::host {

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
