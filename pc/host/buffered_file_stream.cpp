#include "pc/host/buffered_file_stream.h"

#include <atomic>
#include <cstring>

#include "pc/base/unexamined.h"

namespace pc::host {

namespace {

// What the ending action needs, where a signal handler can reach it.
struct EndingWrite {
    StdStream* file = nullptr;
    const uint8_t* bytes = nullptr;
    const volatile sig_atomic_t* waiting = nullptr;
    volatile sig_atomic_t* sent_early = nullptr;
    const volatile sig_atomic_t* flushing = nullptr;
};

EndingWrite ending;

// The bytes that wait and have not gone out yet go out now; the stream
// then goes on after them.
void write_waiting_bytes() {
    if (*ending.flushing)
        return;
    const sig_atomic_t from = *ending.sent_early;
    const sig_atomic_t to = *ending.waiting;
    if (from >= to)
        return;
    const IoResult<uint32_t> written =
        ending.file->write(std::span(ending.bytes + from, static_cast<size_t>(to - from)));
    if (written)
        *ending.sent_early = from + static_cast<sig_atomic_t>(*written);
}

}  // namespace

BufferedFileStream::BufferedFileStream(std::unique_ptr<StdStream> file, Clock clock)
    : file_(std::move(file)), clock_(clock) {
    ending = {file_.get(), buffer_.data(), &waiting_, &sent_early_, &flushing_};
    ending_action_.emplace(write_waiting_bytes);
}

BufferedFileStream::~BufferedFileStream() {
    flush();
    ending_action_.reset();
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
    if (waiting_ > sent_early_) {
        const auto from = static_cast<size_t>(sent_early_);
        output_may_be_lost(file_->write(std::span(buffer_.data() + from, static_cast<size_t>(waiting_) - from)));
    }
    waiting_ = 0;
    sent_early_ = 0;
    flushing_ = 0;
}

}  // namespace pc::host
