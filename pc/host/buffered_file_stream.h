#pragma once
// Standard output redirected to a regular file, kept as DOS keeps a disk
// file: the bytes written gather in a small buffer and go to the file when
// it is full, when the first byte waiting has waited 50 ms (looked at on
// each write, on a coarse clock that costs a few nanoseconds), at flush()
// (the host calls it before a key is read and at the end of the run), at
// destruction, and at once when the host tells the run to end (an ending
// signal), from an ending action (ending_actions.h). A run killed outright
// (SIGKILL) thus loses at most the last fraction of a second of its text,
// as DOS's own buffers would. A failure of a deferred write loses those
// bytes, nothing more: each write accepts all its bytes.

#include <array>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "pc/host/ending_actions.h"
#include "pc/dos/std_stream.h"

namespace pc::host {

class BufferedFileStream final : public StdStream {
public:
    static constexpr size_t buffer_bytes = 64 * 1024;
    static constexpr std::chrono::milliseconds longest_wait{50};

    // The face's coarse monotonic clock.
    using Clock = std::chrono::steady_clock::time_point (*)();

    // One at a time: the ending action writes out what waits. `file` takes
    // the bytes when they go out; its writes must be async-signal-safe, and
    // once the run is told to end they must not wait for room (a full pipe
    // that nobody reads would hold the handler and the run's end for good).
    BufferedFileStream(std::unique_ptr<StdStream> file, Clock clock);
    ~BufferedFileStream() override;
    BufferedFileStream(const BufferedFileStream&) = delete;
    BufferedFileStream& operator=(const BufferedFileStream&) = delete;

    uint16_t device_info() const override { return file_->device_info(); }
    IoResult<uint32_t> write(std::span<const uint8_t> data) override;
    void flush();

private:
    std::unique_ptr<StdStream> file_;
    Clock clock_;
    std::array<uint8_t, buffer_bytes> buffer_{};
    // Bytes of buffer_ that wait, of which the first sent_early_ went out from
    // the ending action. The action reads waiting_ and moves sent_early_ on;
    // while flushing_ is set, flush() sends the bytes and sets sent_early_ back,
    // and the action leaves them to it.
    volatile sig_atomic_t waiting_ = 0;
    volatile sig_atomic_t sent_early_ = 0;
    volatile sig_atomic_t flushing_ = 0;
    // When the first byte waiting is due to go out, while one waits.
    std::chrono::steady_clock::time_point due_{};
    std::optional<EndingAction> ending_action_;
};

}  // namespace pc::host
