/*
 * Starts sramprep::main through the host runner, whose result becomes the exit status.
 */
#include "pc/host/host_machine.h"
#include "sramprep/sramprep.h"

int main(int argc, char** argv) { return pc::host::run(argc, argv, sramprep::main); }
