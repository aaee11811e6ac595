#pragma once
// The simulated keyboard and processor: keys typed before the key prompt,
// during its busy pause, and after it; the pause is when the middle group
// arrives.

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>

#include "pc/bios/keyboard.h"

namespace pc::sim {

// A run that waits for a key nobody will type.
struct NoKeyTyped : std::logic_error {
    NoKeyTyped() : std::logic_error("the program waits for a key and none is left to type") {}
};

class SimKeyboard final : public Keyboard, public Cpu {
public:
    std::string typed_before;  // in the buffer when the program starts
    std::string typed_during_pause;
    std::string typed_after;   // typed while the program waits

    void discard_waiting() override;
    uint8_t read_key() override;
    void count_down(uint32_t steps) override;

    void start() { buffer_.assign(typed_before.begin(), typed_before.end()); after_ = typed_after; }
    int keys_read() const { return keys_read_; }
    int keys_discarded() const { return keys_discarded_; }

private:
    std::deque<char> buffer_;
    std::string after_;
    int keys_read_ = 0;
    int keys_discarded_ = 0;
};

}  // namespace pc::sim
