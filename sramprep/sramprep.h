#pragma once
// SRAMPREP: fills a RAM card with "DATA.FIL", 512-byte blocks of spaces up
// to the last free byte, which the logger later overwrites in place.

#include "front/program.h"
#include "pc/machine/machine.h"

namespace sramprep {

extern const front::ProgramInfo program;

void main(pc::Machine& machine);

}  // namespace sramprep
