#pragma once
// The steps of a run, read from the trace of a run without faults: which
// DOS request the k-th one is and what the program has done by then. A
// run with a fault follows the same requests up to the fault, so these
// steps say where each fault of a sweep strikes.

#include <cstdint>
#include <string>
#include <vector>

#include "pc/sim/fault_plan.h"

namespace reliability {

enum class Step {
    DeviceInfo,        // 4400h on a standard handle or on the data file
    CurrentDirectory,  // 47h
    OpenExisting,      // the first 3D01h
    Create,            // 3Ch
    CloseCreated,      // the 3Eh right after the create
    OpenAgain,         // the 3D01h after the create
    ConsoleWrite,      // 40h on handle 1: the progress line in a redirected output
    CutOff,            // 40h of 0 bytes on the data file
    BlockWrite,        // 40h of 512 bytes that DOS took whole
    ShortBlockWrite,   // 40h of 512 bytes that came back short: the card full
    CloseAtFull,       // the 3Eh right after the short write
    MoveToEnd,         // 4202h
    FinalClose,        // 3Eh of the channel's close
};

const char* step_name(Step step);

struct RunStep {
    Step step;
    size_t trace_index = 0;
    bool disk = false;          // the request concerns the card's drive
    int pass = 0;               // SRAMPREP's fill pass in progress (0 before the first)
    uint32_t bytes = 0;         // of a write
    size_t output_before = 0;   // bytes of standard output written before this request
};

// The requests that a fault plan can strike (the ones the kernel offers to
// its monitor), in order.
std::vector<RunStep> run_steps(const std::vector<pc::sim::TraceEntry>& trace);

}  // namespace reliability
