#pragma once
// The built programs, run from the shell the way a user runs them: with a
// drive map in the environment, standard output redirected to a file.

#include <string>

#include "tests/e2e/card_tools.h"

namespace e2e {

struct Finished {
    int status = -1;
    std::string output;  // the bytes of standard output
    std::string errors;  // standard error
};

// Runs `program` ("sramprep", "hardprep") with `arguments` and `environment`
// ("DOSDRIVE_E=..." assignments), standard input from /dev/null. With
// `unprivileged`, a copy of the program runs as nobody when the tests run as
// root, so that file permissions hold as they do for users.
Finished run_built(const ScratchDir& scratch, const std::string& program, const std::string& arguments,
                   const std::string& environment, bool unprivileged = false);

}  // namespace e2e
