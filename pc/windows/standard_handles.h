#pragma once
// The process's standard handles as DOS's.
//
// Standard output, when it is not the console, is served as DOS would
// serve each kind: the NUL device (or no handle at all) takes the bytes
// and does nothing; a file is a disk file whose bytes DOS gathers before
// they go to the medium (pc/host/buffered_file_stream.h), and so is a pipe,
// which DOS makes of a temporary file; another device gets every write at
// once. A console that a stream writes to (standard error's notices) is
// given UTF-16, so that what is not ASCII in a path shows right.

#include <windows.h>

#include <memory>

#include "pc/host/buffered_file_stream.h"
#include "pc/dos/std_stream.h"

namespace pc::windows {

// A Win32 handle as a stream of bytes; every write goes out at once.
class HandleStream final : public StdStream {
public:
    HandleStream(HANDLE handle, uint16_t info);
    uint16_t device_info() const override { return info_; }
    // A lost reader is not a failure (the bytes are gone); a full disk
    // behind the redirection gives a short count.
    IoResult<uint32_t> write(std::span<const uint8_t> data) override;

private:
    HANDLE handle_;
    uint16_t info_;
    bool console_;
};

// Whether `handle` is a console (GetConsoleMode answers for it).
bool is_console(HANDLE handle);

// The device information word that DOS would give for what `handle` is.
uint16_t device_info_of(HANDLE handle, bool console_is_console);

class StandardOutput {
public:
    explicit StandardOutput(HANDLE handle);

    StdStream& stream() { return *stream_; }
    // What a file has gathered goes to it now.
    void flush();

private:
    std::unique_ptr<StdStream> stream_;
    host::BufferedFileStream* file_ = nullptr;  // when stream_ is one
};

}  // namespace pc::windows
