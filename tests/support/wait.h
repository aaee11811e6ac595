#pragma once
// Waiting for something that another process does, with a limit: polls a
// condition until it holds, never sleeps and assumes.

#include <chrono>
#include <functional>

namespace support {

// False when the limit passes before `done` holds.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace support
