#pragma once
// The built programs on a card: run_program with the drive map in the
// environment, from a scratch directory.

#include <string>

#include "tests/support/card_tools.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace e2e {

struct Finished {
    int status = -1;
    std::string output;  // the bytes of standard output
    std::string errors;  // standard error
};

// Runs `program` ("sramprep", "hardprep") with one argument string and one
// "NAME=value" assignment. With `unprivileged`, a copy of the program in the
// scratch directory runs as nobody when the tests run as root, so that file
// permissions hold as they do for users wherever the build tree lies.
Finished run_built(const support::ScratchDir& scratch, const std::string& program, const std::string& argument,
                   const std::string& assignment, bool unprivileged = false);

}  // namespace e2e
