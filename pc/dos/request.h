#pragma once
// A DOS request as the kernel sees it on entry, and the monitor that a
// simulated machine plugs in to trace requests and to inject faults.

#include <cstdint>
#include <optional>
#include <string>

#include "pc/base/io_error.h"

namespace pc::inline dos {

struct Request {
    Request() = default;
    explicit Request(unsigned function_code) : function(static_cast<uint16_t>(function_code)) {}

    uint16_t function = 0;  // AH, or AH:AL where the subfunction matters (0x4400, 0x4202, 0x3D01)
    int drive = -1;         // 0 = A:, when the request concerns a drive
    int handle = -1;        // when it concerns a handle
    uint32_t count = 0;     // bytes, for writes
    std::string path;       // for requests that name a file
    std::string describe() const;
};

class RequestMonitor {
public:
    virtual ~RequestMonitor() = default;
    // Before the kernel serves `request`: an error to answer with instead
    // (a device error becomes a critical error, as a real one would).
    virtual std::optional<IoError> before(const Request&) { return std::nullopt; }
    // After the request, with the answer as the trace shows it.
    virtual void answered(const Request&, const std::string& /*answer*/) {}
    // The critical error the kernel is about to hand to interrupt 24h.
    virtual void critical(const Request&, const CriticalError&) {}
};

}  // namespace pc::dos
