/*
 * Polls a condition every two milliseconds against a steady clock, testing it at least once even
 * with a limit of zero.
 */
#include "tests/support/wait.h"

#include <thread>

namespace support {

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace support
