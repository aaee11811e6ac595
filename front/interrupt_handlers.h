#pragma once
// The handlers that the program puts in place of DOS's for its run: divide
// faults, overflow, and critical errors, each raising its failure.

#include "front/data_file_channel.h"
#include "front/failure.h"
#include "pc/dos/dos.h"
#include "pc/dos/interrupt.h"

namespace front {

class DivideFaultHandler final : public pc::InterruptHandler {
public:
    explicit DivideFaultHandler(Failures& failures) : failures_(failures) {}
    void fault() override { failures_.raise(failure::DivisionByZero); }

private:
    Failures& failures_;
};

// The console and file operations of this platform never trap on
// overflow, so an overflow fault always comes from the program's own
// statements.
class OverflowHandler final : public pc::InterruptHandler {
public:
    explicit OverflowHandler(Failures& failures) : failures_(failures) {}
    void fault() override { failures_.raise(failure::Overflow); }

private:
    Failures& failures_;
};

// Never answers DOS (no prompt, no retry): it abandons the request and
// raises the failure the critical error stands for.
class CriticalErrorHandler final : public pc::InterruptHandler {
public:
    CriticalErrorHandler(pc::Dos& dos, Failures& failures, DataFileChannel& channel, pc::DosVersion version)
        : dos_(dos), failures_(failures), channel_(channel), version_(version) {}
    pc::CriticalAction critical_error(const pc::CriticalError& error) override;

private:
    pc::Dos& dos_;
    Failures& failures_;
    DataFileChannel& channel_;
    pc::DosVersion version_;
    bool active_ = false;
    bool resetting_ = false;
};

}  // namespace front
