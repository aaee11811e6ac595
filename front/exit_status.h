#pragma once
// The exit status of a run, decided here and nowhere else: 0 for a run that
// did its job, 1 for a DOS too old to run on, 2 for the usage screen, and
// otherwise the number of the last failure reported or trapped.

#include <cstdint>

#include "front/failure.h"

namespace front {

class ExitStatus {
public:
    static constexpr uint8_t old_dos = 1;  // "Requires DOS 2.10 or later"

    // A run that showed the usage screen prepared no card, so a script
    // must not take it for one that did.
    void usage_shown() { status_ = usage; }
    void failure_reported(const Failure& failure) { status_ = failure.number; }
    // The card full is the fill's normal end; any other trapped failure
    // stays the run's status, even though nothing is shown for it.
    void failure_trapped(const Failure& failure) {
        if (failure.number != failure::DiskFull)
            status_ = failure.number;
    }
    uint8_t value() const { return status_; }

private:
    static constexpr uint8_t usage = 2;

    uint8_t status_ = 0;
};

}  // namespace front
