#pragma once
// A bound on what the system holds for a card: at most 8 MiB that the
// program wrote and the card has not yet received. Without it the writes
// to a block device or a mounted card gather in the page cache: on a slow
// card the progress line reaches its last number within seconds, the final
// sync then takes minutes, and the card's dirty pages stall every other
// writer on the machine.
//
// The writes are taken in steps of 4 MiB. When a step is full, it is sent
// on its way to the card (sync_file_range), and the step before it, which
// was sent at the last turn, is waited for; so the card always has the
// next step to write while the program makes the one after.

#include <cstdint>
#include <limits>

namespace pc::posix {

class WritebackBound {
public:
    static constexpr uint64_t step_bytes = 4 * 1024 * 1024;
    static constexpr uint64_t most_held = 2 * step_bytes;

    // `fd`: the card's descriptor, open for writing, kept by the caller.
    explicit WritebackBound(int fd) : fd_(fd) {}

    // Before a write of `bytes`: the turn that keeps it within the bound.
    // 0, or the errno of a write-back that failed (the card's writes did
    // not all make it).
    int before_write(uint64_t bytes);
    // After the write of `bytes` at `offset` that the system took.
    void wrote(uint64_t offset, uint64_t bytes);

private:
    // The bytes of a step, from the lowest to the highest written.
    struct Extent {
        uint64_t begin = std::numeric_limits<uint64_t>::max();
        uint64_t end = 0;
        bool empty() const { return begin >= end; }
    };

    int turn();

    int fd_;
    Extent sent_;       // on its way to the card
    Extent gathering_;  // written since
    uint64_t gathered_ = 0;
};

}  // namespace pc::posix
