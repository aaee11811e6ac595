#pragma once
// The host face of the PC: a process of the host with its console or
// terminal, arguments, environment and the drives of the drive map. Each
// face defines run() (pc/posix/host_machine.cpp, pc/windows/host_machine.cpp),
// so that both programs' main() is the same for every host.

#include "pc/machine/machine.h"

namespace pc::host {

// Runs `program` as a DOS program would run from this command line; the
// process's exit status. On POSIX, a run that an ending signal (SIGTERM,
// SIGHUP) winds down ends the process by that signal instead.
int run(int argc, char** argv, const ProgramMain& program);

}  // namespace pc::host
