#pragma once
// HARDPREP: leaves an empty "DATA.FIL" on an ATA hard-disk or flash card,
// which the logger extends as it records.

#include "front/program.h"
#include "pc/machine/machine.h"

namespace hardprep {

extern const front::ProgramInfo program;

void main(pc::Machine& machine);

}  // namespace hardprep
