/*
 * Supplies the name, usage text and job that the shared front end runs. The job opens and closes
 * the data file with no append in between, so what is left is an empty file; a Failure from either
 * step skips the rest and goes to the report in run_program.
 */
#include "hardprep/hardprep.h"

#include <array>
#include <string>
#include <string_view>

#include "front/runtime.h"

namespace hardprep {

namespace {

// The size must equal the number of lines: a spare element would print as a blank line.
constexpr std::array<std::string_view, 11> usage_screen = {
    "The purpose of HARDPREP.EXE is to put an empty DOS file on to a PCMCIA-ATA",
    "hard disk or +5V flash card. The file will be expanded as data is written",
    "to the disk in a QUILLON based data logger module.",
    "",
    "Usage is HARDPREP x: where x is the drive letter of a PCMCIA-ATA hard disk",
    "or +5V flash card. For example:  HARDPREP E:",
    "",
    "There is a different file SRAMPREP.EXE for RAM Card Memory.",
    "",
    "Before using this routine format the disk, but do NOT",
    "add a volume label when requested, just press return.",
};

// The open creates a missing file; the close cuts an old one to length 0.
void place_empty_file(front::Runtime& run, const std::string& data_file_path) {
    run.open_data_file(data_file_path);
    run.close_all_files();
    run.orderly_end();
}

}  // namespace

const front::ProgramInfo program{
    .name = "HARDPREP",
    .usage = usage_screen,
    .line_numbers = false,
    .segment = 0x0E21,  // the report's "at address 0E21:OOOO"
    .job = place_empty_file,
};

void main(pc::Machine& machine) { front::run_program(machine, program); }

}  // namespace hardprep
