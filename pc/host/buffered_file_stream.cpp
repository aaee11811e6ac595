#include "pc/host/buffered_file_stream.h"

#include <atomic>
#include <cstring>

namespace pc::host {

namespace {

// What the ending action needs, where a signal handler can reach it.
struct Rescue {
    StdStream* file = nullptr;
    const uint8_t* bytes = nullptr;
    const volatile sig_atomic_t* waiting = nullptr;
    volatile sig_atomic_t* rescued = nullptr;
    const volatile sig_atomic_t* flushing = nullptr;
};

Rescue rescue;

// The bytes that wait and have not gone out yet go out now; the stream
// then goes on after them.
void write_waiting_bytes() {
    if (*rescue.flushing)
        return;
    const sig_atomic_t from = *rescue.rescued;
    const sig_atomic_t to = *rescue.waiting;
    if (from >= to)
        return;
    const IoResult<uint32_t> written =
        rescue.file->write(std::span(rescue.bytes + from, static_cast<size_t>(to - from)));
    if (written)
        *rescue.rescued = from + static_cast<sig_atomic_t>(*written);
}

}  // namespace

BufferedFileStream::BufferedFileStream(std::unique_ptr<StdStream> file, Clock clock)
    : file_(std::move(file)), clock_(clock) {
    rescue = {file_.get(), buffer_.data(), &waiting_, &rescued_, &flushing_};
    rescue_.emplace(write_waiting_bytes);
}

BufferedFileStream::~BufferedFileStream() {
    flush();
    rescue_.reset();
}

// Only the run changes waiting_ (the ending action reads it), so one look
// at it serves the whole write.
IoResult<uint32_t> BufferedFileStream::write(std::span<const uint8_t> data) {
    if (data.empty())
        return 0u;
    auto waiting = static_cast<size_t>(waiting_);
    if (waiting + data.size() > buffer_.size()) {
        flush();
        if (data.size() > buffer_.size())
            return file_->write(data);
        waiting = 0;
    }
    const auto now = clock_();
    if (waiting == 0)
        due_ = now + longest_wait;
    std::memcpy(buffer_.data() + waiting, data.data(), data.size());
    waiting += data.size();
    // The bytes are in place before the handler may count them.
    std::atomic_signal_fence(std::memory_order_release);
    waiting_ = static_cast<sig_atomic_t>(waiting);
    if (waiting == buffer_.size() || now >= due_)
        flush();
    return static_cast<uint32_t>(data.size());
}

void BufferedFileStream::flush() {
    if (waiting_ == 0)
        return;
    flushing_ = 1;
    if (waiting_ > rescued_) {
        const auto from = static_cast<size_t>(rescued_);
        (void)file_->write(std::span(buffer_.data() + from, static_cast<size_t>(waiting_) - from));
    }
    waiting_ = 0;
    rescued_ = 0;
    flushing_ = 0;
}

}  // namespace pc::host
