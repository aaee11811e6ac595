// Writes to a non-blocking descriptor wait for room instead of losing bytes.

#include "pc/posix/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(WriteFully, ANonBlockingPipeGetsEveryByte) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    const std::vector<uint8_t> data(1 << 20, 'x');  // far more than a pipe holds
    size_t received = 0;
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
            received += static_cast<size_t>(n);
    });
    EXPECT_EQ(pc::posix::write_fully(ends[1], data), data.size());
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_EQ(received, data.size());
}

}  // namespace
