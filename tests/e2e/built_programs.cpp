/*
 * Runs a built program with the scratch directory as its working directory and repacks the result
 * as Finished.
 */
#include "tests/e2e/built_programs.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

#include <unistd.h>

namespace e2e {

Finished run_built(const support::ScratchDir& scratch, const std::string& program, const std::string& argument,
                   const std::string& assignment, bool unprivileged) {
    std::string binary = built_program(program);
    // Only root has another user to drop to; otherwise the binary runs from where it was built.
    // Mode 0755 lets that other user read and execute the copy.
    if (unprivileged && geteuid() == 0) {
        const std::string copy = scratch / program;
        support::shell("cp " + support::shell_quoted(binary) + " " + support::shell_quoted(copy) + " && chmod 0755 " +
                       support::shell_quoted(copy));
        binary = copy;
    }
    ProgramRun run;
    run.arguments = {argument};
    run.environment = {assignment};
    run.working_directory = scratch.path();
    run.unprivileged = unprivileged;
    const ProgramResult result = run_program(binary, run);
    return Finished{result.exit_status, result.output, result.errors};
}

}  // namespace e2e
