#pragma once
// A card that receives nothing until the program asks (slow_card_preload.cpp):
// a run on it shows the most that the system held for the card, written by
// the program and not yet on it, and is killed when it holds more than a
// bound. Direct I/O reaches it at once; it may refuse direct I/O.

#include <cstdint>
#include <string>
#include <vector>

namespace support {

struct SlowCard {
    std::string card;    // the device, image or mounted directory
    uint64_t bound = 0;  // 0: no bound
    std::string report;  // where the most held is kept
    bool no_direct = false;  // the card refuses direct I/O

    // "NAME=value" strings that put the card into the program's environment.
    std::vector<std::string> environment() const;
};

// The most that a run with `report` held; -1 when it left no report.
long long most_held(const std::string& report);

}  // namespace support
