/*
 * Runs HARDPREP on the host machine and returns the runner's result.
 */
#include "pc/host/host_machine.h"
#include "hardprep/hardprep.h"

int main(int argc, char** argv) { return pc::host::run(argc, argv, hardprep::main); }
