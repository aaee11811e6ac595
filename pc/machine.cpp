/*
 * A ProgramEnded exception, thrown at whatever call depth, unwinds the program and carries its
 * exit status here.
 */
#include "pc/machine.h"

namespace pc {

std::optional<uint8_t> run_program(Machine& machine, const ProgramMain& program) {
    try {
        program(machine);
        machine.dos.terminate(0);
    } catch (const ProgramEnded& ended) {
        return ended.status;
    }
}

}  // namespace pc
