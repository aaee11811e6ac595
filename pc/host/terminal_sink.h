#pragma once
// Where the screen view sends its frames: the terminal on standard output,
// or a recording fake in the tests.

#include <string_view>

namespace pc::host {

class TerminalSink {
public:
    virtual ~TerminalSink() = default;
    // One whole frame of text and control sequences.
    virtual void write(std::string_view frame) = 0;
};

// A terminal behind a file descriptor.
class FdTerminalSink final : public TerminalSink {
public:
    explicit FdTerminalSink(int fd) : fd_(fd) {}
    void write(std::string_view frame) override;

private:
    int fd_;
};

}  // namespace pc::host
