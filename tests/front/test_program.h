#pragma once
// A small program on the shared layers, for driving the console layer,
// the failure report and the end through statements of a test's choosing.
// Its job runs the test's steps and ends in the orderly way.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "front/program.h"
#include "front/runtime.h"
#include "pc/sim/sim_pc.h"
#include "tests/pc/screen_rows.h"
#include "tests/programs/spine_report_address.h"

namespace testprog {

using Steps = std::function<void(front::Runtime&)>;

inline Steps& current_steps() {
    static Steps steps;
    return steps;
}

inline void job(front::Runtime& run, const std::string&) {
    current_steps()(run);
    run.orderly_end();
}

inline constexpr std::array<std::string_view, 1> usage = {"Usage is TESTPROG x:"};
inline constexpr uint16_t segment = 0x1234;
inline const front::ProgramInfo program{
    .name = "TESTPROG", .usage = usage, .line_numbers = false, .segment = segment, .job = job};
inline const front::ProgramInfo program_with_line_numbers{
    .name = "TESTPROG", .usage = usage, .line_numbers = true, .segment = segment, .job = job};

// Runs `steps` as the job (the tail names drive E:, which the job never
// opens) on a screen painted with row marks.
inline std::optional<uint8_t> run(pc::sim::SimPc& pc, Steps steps, const front::ProgramInfo& info = program) {
    pc.command_tail = " E:";
    current_steps() = std::move(steps);
    return pc.run(screens::on_marked_screen([&info](pc::Machine& machine) { front::run_program(machine, info); },
                                            pc.columns, pc.rows));
}

}  // namespace testprog
