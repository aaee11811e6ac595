// Standard output when it is not the console: /dev/null is DOS's NUL, and
// a regular file or a pipe gathers its bytes as a DOS disk file does.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/buffered_file_stream.h"
#include "pc/posix/file_descriptor.h"
#include "pc/posix/signals.h"
#include "pc/posix/standard_handles.h"
#include "scratch.h"
#include "tests/support/host_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/wait.h"

namespace pc::host {
namespace {

using std::chrono::milliseconds;

std::span<const uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

int open_for_writing(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); }

TEST(StandardOutput, OnlyDevNullIsTheNulDevice) {
    struct Case {
        const char* path;
        bool nul;
    };
    for (const Case& c : {Case{"/dev/null", true}, Case{"/dev/zero", false}, Case{"/dev/full", false}}) {
        SCOPED_TRACE(c.path);
        posix::OwnedFd fd(::open(c.path, O_WRONLY));
        ASSERT_GE(fd.get(), 0);
        EXPECT_EQ(posix::is_null_device(fd.get()), c.nul);
    }
    posix::OwnedFd null(::open("/dev/null", O_WRONLY));
    posix::StandardOutput output(null.get());
    EXPECT_EQ(output.stream().device_info(), device_info::nul);
    EXPECT_EQ(output.stream().write(bytes_of("gone")).value(), 4u);
}

TEST(StandardOutput, AFileAndAPipeGetTheirBytesByTheEnd) {
    support::ScratchDir dir;
    const std::string path = dir / "out.txt";
    {
        posix::OwnedFd file(open_for_writing(path));
        posix::StandardOutput output(file.get());
        EXPECT_EQ(output.stream().device_info(), posix::device_info_of(file.get(), false));
        EXPECT_EQ(output.stream().write(bytes_of("Writing sector")).value(), 14u);
        EXPECT_EQ(support::read_text(path), "");
        output.flush();
        EXPECT_EQ(support::read_text(path), "Writing sector");
        ASSERT_TRUE(output.stream().write(bytes_of(" 1 ")).ok());
    }
    EXPECT_EQ(support::read_text(path), "Writing sector 1 ");

    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    posix::OwnedFd reader(ends[0]);
    posix::OwnedFd writer(ends[1]);
    char got[8] = {};
    {
        posix::StandardOutput output(writer.get());
        EXPECT_EQ(output.stream().device_info(), device_info::disk_file(2));
        ASSERT_TRUE(output.stream().write(bytes_of(" 2 ")).ok());
        EXPECT_EQ(::read(reader.get(), got, sizeof got), -1) << "a pipe got its bytes before they were due";
        output.flush();
        EXPECT_EQ(::read(reader.get(), got, sizeof got), 3);
        EXPECT_EQ(std::string(got), " 2 ");
        ASSERT_TRUE(output.stream().write(bytes_of(" 3 ")).ok());
    }
    EXPECT_EQ(::read(reader.get(), got, sizeof got), 3);
    EXPECT_EQ(std::string(got, 3), " 3 ");
}

// A clock that moves only when the test moves it.
std::chrono::steady_clock::time_point fake_now{};
std::chrono::steady_clock::time_point fake_clock() { return fake_now; }
struct FakeClock {
    FakeClock() { fake_now = {}; }
    void advance(milliseconds by) { fake_now += by; }
};

TEST(BufferedFileStream, BytesWaitAtMost50MillisecondsFromTheFirst) {
    support::ScratchDir dir;
    const std::string path = dir / "out.txt";
    posix::OwnedFd file(open_for_writing(path));
    FakeClock clock;
    BufferedFileStream stream(std::make_unique<posix::FdStream>(file.get(), device_info::disk_file(2)),
                              fake_clock);
    ASSERT_TRUE(stream.write(bytes_of(" 1 ")).ok());
    clock.advance(milliseconds(49));
    ASSERT_TRUE(stream.write(bytes_of(" 2 ")).ok());
    EXPECT_EQ(support::read_text(path), "");
    clock.advance(milliseconds(1));
    ASSERT_TRUE(stream.write(bytes_of(" 3 ")).ok());
    EXPECT_EQ(support::read_text(path), " 1  2  3 ");
    // The next byte starts a new wait.
    ASSERT_TRUE(stream.write(bytes_of(" 4 ")).ok());
    clock.advance(milliseconds(49));
    ASSERT_TRUE(stream.write(bytes_of(" 5 ")).ok());
    EXPECT_EQ(support::read_text(path), " 1  2  3 ");
}

TEST(BufferedFileStream, AFullBufferGoesOutAndALargerWriteFollowsItWhole) {
    support::ScratchDir dir;
    const std::string path = dir / "out.txt";
    posix::OwnedFd file(open_for_writing(path));
    FakeClock clock;
    BufferedFileStream stream(std::make_unique<posix::FdStream>(file.get(), device_info::disk_file(2)),
                              fake_clock);
    const std::string rest(BufferedFileStream::buffer_bytes - 1, 'a');
    ASSERT_EQ(stream.write(bytes_of("<")).value(), 1u);
    ASSERT_EQ(stream.write(bytes_of(rest)).value(), rest.size());
    EXPECT_EQ(support::read_text(path), "<" + rest);
    ASSERT_EQ(stream.write(bytes_of("x")).value(), 1u);
    const std::string large(BufferedFileStream::buffer_bytes + 1, 'b');
    ASSERT_EQ(stream.write(bytes_of(large)).value(), large.size());
    EXPECT_EQ(support::read_text(path), "<" + rest + "x" + large);
}

// The console's items are a few bytes each: the one that fills the buffer
// sends it at once, and one that does not fit waits alone behind it.
TEST(BufferedFileStream, SmallItemsGoOutWhenTheyFillTheBuffer) {
    struct Case {
        size_t item_bytes;
        size_t items;
        size_t sent_bytes;
    };
    constexpr size_t full = BufferedFileStream::buffer_bytes;
    for (const Case& c : {Case{1, full, full}, Case{4, full / 4, full}, Case{16, full / 16, full},
                          Case{3, full / 3 + 1, full / 3 * 3}, Case{9, full / 9 + 1, full / 9 * 9}}) {
        SCOPED_TRACE(c.item_bytes);
        support::ScratchDir dir;
        const std::string path = dir / "out.txt";
        posix::OwnedFd file(open_for_writing(path));
        FakeClock clock;
        BufferedFileStream stream(std::make_unique<posix::FdStream>(file.get(), device_info::disk_file(2)),
                                  fake_clock);
        std::string sent;
        for (size_t i = 0; i < c.items; ++i) {
            const std::string item(c.item_bytes, static_cast<char>('a' + i % 26));
            ASSERT_EQ(stream.write(bytes_of(item)).value(), item.size());
            sent += item;
        }
        EXPECT_EQ(support::read_text(path), sent.substr(0, c.sent_bytes));
        stream.flush();
        EXPECT_EQ(support::read_text(path), sent);
    }
}

// An ending signal puts the text that waits into the file at once, so
// that a run killed outright while it winds down has left it there; the
// stream goes on after it, and what follows comes once, in order.
TEST(BufferedFileStream, AnEndingSignalWritesWhatWaitsAndTheStreamGoesOn) {
    support::ScratchDir dir;
    const std::string path = dir / "out.txt";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        posix::EndingSignals ending;
        const int fd = open_for_writing(path);
        BufferedFileStream stream(std::make_unique<posix::FdStream>(fd, device_info::disk_file(2)), fake_clock);
        (void)stream.write(bytes_of("Writing sector 1  2 "));
        ::raise(SIGTERM);
        if (support::read_text(path) != "Writing sector 1  2 ")
            ::_exit(91);
        (void)stream.write(bytes_of(" 3 "));
        ::raise(SIGHUP);
        (void)stream.write(bytes_of(" 4 "));
        stream.flush();
        ending.end_by_received_signal();
        ::_exit(92);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(support::read_text(path), "Writing sector 1  2  3  4 ");
}

// The ending signal that comes while flush() sends what waits: the stream
// below takes the signal in the middle of that write. The bytes go out
// once, from the flush, and not a second time from the signal's handler.
class SignalledStream final : public StdStream {
public:
    uint16_t device_info() const override { return device_info::disk_file(2); }
    IoResult<uint32_t> write(std::span<const uint8_t> data) override {
        bytes.append(data.begin(), data.end());
        if (!signalled) {
            signalled = true;
            ::raise(SIGTERM);
        }
        return static_cast<uint32_t>(data.size());
    }

    std::string bytes;
    bool signalled = false;
};

TEST(BufferedFileStream, AnEndingSignalInTheMiddleOfAFlushWritesNothingTwice) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        posix::EndingSignals ending;
        auto below = std::make_unique<SignalledStream>();
        const SignalledStream& file = *below;
        BufferedFileStream stream(std::move(below), fake_clock);
        (void)stream.write(bytes_of("Writing sector 1 "));
        stream.flush();
        (void)stream.write(bytes_of(" 2 "));
        stream.flush();
        if (file.bytes != "Writing sector 1  2 ")
            ::_exit(91);
        ending.end_by_received_signal();
        ::_exit(92);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

// A pipe that nobody reads, and full: an ending signal finds text waiting
// for it. Neither the signal's handler (which writes out what waits) nor
// the run's flush and its later writes wait for room once the signal has
// come; the bytes that the pipe cannot take are lost. The pipe's own
// description stays blocking for the other processes that share it.
TEST(StandardOutput, AFullPipeThatNobodyReadsHoldsUpNoEndingSignal) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    posix::OwnedFd reader(ends[0]);
    posix::OwnedFd writer(ends[1]);
    ::fcntl(writer.get(), F_SETFL, O_NONBLOCK);
    const std::string filler(4096, 'f');
    while (::write(writer.get(), filler.data(), filler.size()) > 0) {
    }
    ::fcntl(writer.get(), F_SETFL, 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        posix::EndingSignals ending;
        {
            posix::StandardOutput output(writer.get());
            (void)output.stream().write(bytes_of("Writing sector 1  2 "));
            ::raise(SIGTERM);
            (void)output.stream().write(bytes_of(" 3 "));
            output.flush();
            if (::fcntl(writer.get(), F_GETFL) & O_NONBLOCK)
                ::_exit(91);
        }
        ending.end_by_received_signal();
        ::_exit(92);
    }
    int status = 0;
    const bool ended = support::wait_until([&] { return ::waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    EXPECT_TRUE(ended) << "the run waits for a pipe that nobody reads";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

}  // namespace
}  // namespace pc::host
