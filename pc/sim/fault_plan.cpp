/*
 * Counts requests against the planned faults and hands back an error when one is due, while
 * recording requests and answers as text. before does the counting, with progress_ running
 * parallel to faults by index; answered and critical append to the trace, which lines later
 * filters. card_out reads the same progress.
 */
#include "pc/sim/fault_plan.h"

#include <cstdio>

namespace pc::sim {

namespace {

bool counts(const Fault& fault, const Request& request) {
    if (fault.function != 0 && fault.function != request.function)
        return false;
    return !fault.disk_only || request.drive >= 0;
}

}  // namespace

std::optional<IoError> FaultPlan::before(const Request& request) {
    // Faults added between requests start at zero; the counts of those already there stay.
    progress_.resize(faults.size());
    for (size_t i = 0; i < faults.size(); ++i) {
        const Fault& fault = faults[i];
        Progress& progress = progress_[i];
        if (!counts(fault, request))
            continue;
        ++progress.counted;
        // With occurrence 3, counted requests 1 and 2 pass and the third fails; a sticky fault
        // also fails the fourth onward. The return means that faults later in the list do not
        // count this request.
        if (progress.counted == fault.occurrence || (fault.sticky && progress.struck)) {
            progress.struck = true;
            return fault.error;
        }
    }
    return std::nullopt;
}

void FaultPlan::answered(const Request& request, const std::string& answer) {
    if (request.function == 0x06 && !trace_console_output)
        return;
    trace.push_back({request.describe(), answer});
}

void FaultPlan::critical(const Request& request, const CriticalError& error) {
    char text[64];
    std::snprintf(text, sizeof text, "critical %02Xh %s", static_cast<unsigned>(error.code),
                  error.disk ? "disk" : "device");
    trace.push_back({request.describe(), text});
}

std::vector<std::string> FaultPlan::lines(const std::vector<std::string>& prefixes) const {
    std::vector<std::string> out;
    for (const TraceEntry& entry : trace) {
        bool wanted = prefixes.empty();
        for (const std::string& prefix : prefixes)
            wanted = wanted || entry.request.rfind(prefix, 0) == 0;
        if (wanted)
            out.push_back(entry.request + " -> " + entry.answer);
    }
    return out;
}

bool FaultPlan::card_out() const {
    for (size_t i = 0; i < progress_.size(); ++i)
        if (faults[i].sticky && progress_[i].struck)
            return true;
    return false;
}

}  // namespace pc::sim
