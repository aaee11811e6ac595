#pragma once
// The simulated PC's request monitor: it keeps the trace of every DOS
// request with its answer, and answers chosen requests with a fault instead
// of serving them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/request.h"

namespace pc::sim {

struct Fault {
    // Which requests count: a function (0x40, 0x3D01, ...; 0 = any) and,
    // when `disk_only`, only requests that concern a drive.
    uint16_t function = 0;
    bool disk_only = false;
    int occurrence = 1;  // the n-th counted request, from 1
    IoError error;
    bool sticky = false;  // every later counted request fails alike (a card pulled out)

    static Fault at(uint16_t function, int occurrence, IoError error) {
        return Fault{function, false, occurrence, error, false};
    }
    // The card removed before the n-th request that touches a drive.
    static Fault card_removed(int occurrence) {
        return Fault{0, true, occurrence, IoError::device_error(DeviceError::NotReady), true};
    }
};

struct TraceEntry {
    std::string request;
    std::string answer;
};

class FaultPlan final : public RequestMonitor {
public:
    std::vector<Fault> faults;
    std::vector<TraceEntry> trace;
    bool trace_console_output = false;  // 06h is one request per character

    std::optional<IoError> before(const Request& request) override;
    void answered(const Request& request, const std::string& answer) override;
    void critical(const Request& request, const CriticalError& error) override;

    // The trace lines "request -> answer" of the requests whose text starts
    // with one of `prefixes` (all when empty).
    std::vector<std::string> lines(const std::vector<std::string>& prefixes = {}) const;
    // Whether a sticky fault has struck: the card is out for good.
    bool card_out() const;

private:
    struct Progress {
        int counted = 0;
        bool struck = false;
    };
    std::vector<Progress> progress_;
};

}  // namespace pc::sim
