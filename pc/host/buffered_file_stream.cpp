#include "pc/host/buffered_file_stream.h"

#include <atomic>
#include <cstring>

namespace pc::host {

namespace {

constexpr auto longest_wait_count =
    std::chrono::duration_cast<std::chrono::steady_clock::duration>(BufferedFileStream::longest_wait).count();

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

// The console's items are a few bytes each: 1 to 16 are copied in place by
// overlapping moves of a fixed size, not by a call into the library.
constexpr size_t small_copy_bytes = 16;

void copy_small(uint8_t* to, const uint8_t* from, size_t count) {
    if (count >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + count - 4, from + count - 4, 4);
    } else {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    }
}

}  // namespace

BufferedFileStream::BufferedFileStream(std::unique_ptr<StdStream> file, const ClockReading& clock)
    : file_(std::move(file)), clock_(clock) {
    rescue = {file_.get(), buffer_.data(), &waiting_, &rescued_, &flushing_};
    rescue_.emplace(write_waiting_bytes);
}

BufferedFileStream::~BufferedFileStream() {
    flush();
    rescue_.reset();
}

// Only this thread changes waiting_ (the ending action reads it), so one
// look at it serves the whole write. The console writes an item of a few
// bytes per block of a fill: such a write, into a buffer that holds bytes
// already and keeps room after it, with its first byte not yet due, is
// only the copy.
IoResult<uint32_t> BufferedFileStream::write(std::span<const uint8_t> data) {
    const auto waiting = static_cast<size_t>(waiting_);
    if (data.size() - 1 >= small_copy_bytes || data.size() >= buffer_.size() - waiting ||
        clock_.load(std::memory_order_relaxed) >= due_)
        return write_and_look(data);
    copy_small(buffer_.data() + waiting, data.data(), data.size());
    // The bytes are in place before the handler may count them.
    std::atomic_signal_fence(std::memory_order_release);
    waiting_ = static_cast<sig_atomic_t>(waiting + data.size());
    return static_cast<uint32_t>(data.size());
}

// A write that fills the buffer, starts it, or finds its first byte due.
IoResult<uint32_t> BufferedFileStream::write_and_look(std::span<const uint8_t> data) {
    if (data.empty())
        return 0u;
    auto waiting = static_cast<size_t>(waiting_);
    if (waiting + data.size() > buffer_.size()) {
        flush();
        if (data.size() > buffer_.size())
            return file_->write(data);
        waiting = 0;
    }
    const auto now = clock_.load(std::memory_order_relaxed);
    if (waiting == 0)
        due_ = now + longest_wait_count;
    std::memcpy(buffer_.data() + waiting, data.data(), data.size());
    waiting += data.size();
    std::atomic_signal_fence(std::memory_order_release);  // as in write()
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
    due_ = none_due;
}

}  // namespace pc::host
