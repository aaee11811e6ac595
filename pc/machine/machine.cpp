/*
 * Turns the exception that ends a program into its exit status.
 */
#include "pc/machine/machine.h"

namespace pc::inline machine {

std::optional<uint8_t> run_program(Machine& machine, const ProgramMain& program) {
    try {
        program(machine);
        // Has to throw too, as no return follows.
        machine.dos.terminate(0);
    } catch (const ProgramEnded& ended) {
        return ended.status;
    }
}

}  // namespace pc::machine
