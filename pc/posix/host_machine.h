#pragma once
// The host face of the PC: a Linux process with its terminal, arguments,
// environment and the drives of the drive map.

#include "pc/machine.h"

namespace pc::host {

// Runs `program` as a DOS program would run from this command line; the
// process's exit status. A run that an ending signal (SIGTERM, SIGHUP)
// winds down ends the process by that signal instead.
int run(int argc, char** argv, const ProgramMain& program);

}  // namespace pc::host
