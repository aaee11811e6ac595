#pragma once
// One run of either program on the simulated PC with a card image in drive
// E:, standard input and output redirected to files, and faults placed on
// every level: DOS requests, the medium, the drive's writes. The run leaves
// the card image, the output, the trace and which request made each sector
// write.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/machine/machine.h"
#include "pc/bios/text_screen.h"
#include "pc/sim/fault_plan.h"
#include "pc/sim/faulty_device.h"
#include "tests/reliability/short_write_drive.h"

namespace reliability {

enum class Program { Sramprep, Hardprep };

const char* program_name(Program program);
pc::ProgramMain program_main(Program program);

struct Faults {
    std::vector<pc::sim::Fault> requests;
    pc::sim::MediumFaults medium;
    ShortWritePlan short_write;
    pc::DosVersion version{6, 22};
    // As a host writes to an image or a card: contiguous sector writes
    // gathered into one (pc/host/gathering_device.h), so that a failed
    // write may be the answer of a later request.
    bool writes_gathered = false;
};

struct CardRun {
    std::optional<uint8_t> status;
    std::string output;                // redirected standard output
    std::vector<std::string> screen;   // the rows, at the console
    pc::Position cursor;
    std::vector<pc::sim::TraceEntry> trace;
    std::vector<uint8_t> image;          // the card after the run
    std::vector<size_t> write_requests;  // per sector write: the index in `trace` of its request
    uint64_t reads = 0;                  // of the medium
    int open_handles = 0;
    bool put_back = false;  // vectors and break state as before the run
};

// Redirected input and output, or `at_the_console` with a key for the key prompt.
CardRun run_on_card(Program program, const std::vector<uint8_t>& image, const Faults& faults,
                    bool at_the_console = false);

}  // namespace reliability
