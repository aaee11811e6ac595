#pragma once
// The interrupt vector table as far as the programs use it: the divide
// fault (00h), overflow (04h) and critical-error (24h) vectors. A vector
// points at a handler object; the program stores and puts back what it finds.

#include <cstdint>

#include "pc/base/device_error.h"

namespace pc::inline dos {

namespace vector {
inline constexpr uint8_t DivideFault = 0x00;
inline constexpr uint8_t Overflow = 0x04;
inline constexpr uint8_t CriticalError = 0x24;
}  // namespace vector

class InterruptHandler {
public:
    virtual ~InterruptHandler() = default;
    // Processor faults (00h, 04h). The program's handler raises its failure.
    virtual void fault() {}
    // Interrupt 24h, called by the kernel in the middle of a request. A
    // handler may make DOS requests of its own and may throw instead of
    // answering; the kernel then abandons the request.
    virtual CriticalAction critical_error(const CriticalError&) { return CriticalAction::Fail; }
};

}  // namespace pc::dos
