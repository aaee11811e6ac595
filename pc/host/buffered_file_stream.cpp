#include "pc/host/buffered_file_stream.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <iterator>

namespace pc::host {

namespace {

constexpr int ending_signals[] = {SIGTERM, SIGHUP};

// What the signal handler needs, where it can reach it.
struct Rescue {
    int fd = -1;
    const uint8_t* bytes = nullptr;
    const volatile sig_atomic_t* waiting = nullptr;
    struct sigaction previous[std::size(ending_signals)]{};
    bool installed[std::size(ending_signals)]{};
};

Rescue rescue;

void write_waiting_bytes() {
    if (!rescue.waiting)
        return;
    const uint8_t* bytes = rescue.bytes;
    size_t left = static_cast<size_t>(*rescue.waiting);
    while (left > 0) {
        const ssize_t n = ::write(rescue.fd, bytes, left);
        if (n <= 0)
            return;
        bytes += n;
        left -= static_cast<size_t>(n);
    }
}

// The waiting bytes go out, then the signal goes on as it would have
// without us: raised again under the disposition we took it from, it
// reaches that handler (or its default action) once this one returns.
void on_ending_signal(int signal) {
    write_waiting_bytes();
    for (size_t i = 0; i < std::size(ending_signals); ++i) {
        if (ending_signals[i] == signal) {
            sigaction(signal, &rescue.previous[i], nullptr);
            rescue.installed[i] = false;
        }
    }
    raise(signal);
}

void install_rescue() {
    for (size_t i = 0; i < std::size(ending_signals); ++i) {
        struct sigaction current {};
        sigaction(ending_signals[i], nullptr, &current);
        // An ignored signal does not end the run.
        if (current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = on_ending_signal;
        sigemptyset(&action.sa_mask);
        for (int other : ending_signals)
            sigaddset(&action.sa_mask, other);
        sigaction(ending_signals[i], &action, &rescue.previous[i]);
        rescue.installed[i] = true;
    }
}

void remove_rescue() {
    for (size_t i = 0; i < std::size(ending_signals); ++i) {
        if (rescue.installed[i])
            sigaction(ending_signals[i], &rescue.previous[i], nullptr);
        rescue.installed[i] = false;
    }
}

// While the buffer is handed over the handler must not write it again.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : ending_signals)
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &saved_);
    }
    ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t saved_{};
};

}  // namespace

BufferedFileStream::BufferedFileStream(int fd, uint16_t info, Clock clock)
    : file_(fd, info), clock_(std::move(clock)) {
    rescue.fd = fd;
    rescue.bytes = buffer_.data();
    rescue.waiting = &waiting_;
    install_rescue();
}

BufferedFileStream::~BufferedFileStream() {
    flush();
    remove_rescue();
    rescue.waiting = nullptr;
}

IoResult<uint32_t> BufferedFileStream::write(std::span<const uint8_t> data) {
    if (data.empty())
        return 0u;
    if (static_cast<size_t>(waiting_) + data.size() > buffer_.size()) {
        flush();
        if (data.size() > buffer_.size())
            return file_.write(data);
    }
    const auto now = clock_();
    if (waiting_ == 0)
        first_waiting_since_ = now;
    std::memcpy(buffer_.data() + waiting_, data.data(), data.size());
    // The bytes are in place before the handler may count them.
    std::atomic_signal_fence(std::memory_order_release);
    waiting_ = static_cast<sig_atomic_t>(static_cast<size_t>(waiting_) + data.size());
    if (static_cast<size_t>(waiting_) == buffer_.size() || now - first_waiting_since_ >= longest_wait)
        flush();
    return static_cast<uint32_t>(data.size());
}

void BufferedFileStream::flush() {
    if (waiting_ == 0)
        return;
    EndingSignalsHeld held;
    (void)file_.write(std::span(buffer_.data(), static_cast<size_t>(waiting_)));
    waiting_ = 0;
}

}  // namespace pc::host
