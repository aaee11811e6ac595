/*
 * Plays back scripted keys: count_down appends the pause group to the buffer once, and read_key
 * draws on the last group one key at a time when the buffer is empty, so discard_waiting cannot
 * drop keys still to be typed.
 */
#include "pc/sim/sim_keyboard.h"

namespace pc::sim {

void SimKeyboard::discard_waiting() {
    keys_discarded_ += static_cast<int>(buffer_.size());
    buffer_.clear();
}

uint8_t SimKeyboard::read_key() {
    if (buffer_.empty()) {
        if (after_.empty())
            throw NoKeyTyped();
        buffer_.push_back(after_.front());
        after_.erase(after_.begin());
    }
    const char key = buffer_.front();
    buffer_.pop_front();
    ++keys_read_;
    return static_cast<uint8_t>(key);
}

void SimKeyboard::count_down(uint32_t) {
    buffer_.insert(buffer_.end(), typed_during_pause.begin(), typed_during_pause.end());
    typed_during_pause.clear();
}

}  // namespace pc::sim
