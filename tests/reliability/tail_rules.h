#pragma once
// What a command tail must lead to by the rules of the tail and of the
// open, on a machine with cards in drives C: (the default drive) and E:
// and no other drive.

#include <cstdint>
#include <string>

namespace reliability {

struct TailOutcome {
    bool usage = false;  // the usage screen
    char drive = 0;      // the job on this drive
    uint8_t failure = 0; // the open fails with this number
};

// `tail`: the bytes at PSP:81h before the closing CR.
TailOutcome expected_for_tail(const std::string& tail);

}  // namespace reliability
