#pragma once
// A run of either program on the simulated PC's drive E: with standard
// input and output redirected, as the tests of a host face's errors stage
// it: the moments at which HARDPREP meets the drive, a fault that answers
// one of them, and how the run ended for the user.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "pc/sim/sim_pc.h"

namespace support {

// Where HARDPREP meets the drive: the open of an existing DATA.FIL, the
// create of a missing one, the cut-off write, the close.
enum class Moment { Open, Create, CutOff, Close };

// The first request of `moment` answered with `error`.
inline pc::sim::Fault fault_at(Moment moment, pc::IoError error) {
    switch (moment) {
    case Moment::Open: return pc::sim::Fault::at(0x3D01, 1, error);
    case Moment::Create: return pc::sim::Fault::at(0x3C, 1, error);
    case Moment::CutOff: return pc::sim::Fault::at(0x40, 1, error);
    case Moment::Close: break;
    }
    return pc::sim::Fault::at(0x3E, 1, error);
}

struct Ending {
    std::optional<uint8_t> status;
    std::string report;  // the failure text of the report, "" without one
};

// Runs `program` on `pc`, whose drive E: the test has set up, and checks
// that no handle is left open.
inline Ending redirected_run(pc::sim::SimPc& pc, const pc::ProgramMain& program) {
    pc.command_tail = "E:";
    pc.output = pc::sim::Target::File;
    pc.input = pc::sim::Target::File;
    Ending ending;
    ending.status = pc.run(program);
    const std::string& output = pc.output_bytes();
    const size_t end = output.find(" in ");
    if (output.rfind("\r\n", 0) == 0 && end != std::string::npos)
        ending.report = output.substr(2, end - 2);
    EXPECT_EQ(pc.dos().open_file_handles(), 0);
    return ending;
}

}  // namespace support
