#include "tests/e2e/built_programs.h"

#include <unistd.h>

namespace e2e {

Finished run_built(const ScratchDir& scratch, const std::string& program, const std::string& arguments,
                   const std::string& environment, bool unprivileged) {
    std::string binary = std::string(CARDPREP_BINARY_DIR) + "/" + program + "/" + program;
    std::string prefix;
    if (unprivileged && geteuid() == 0) {
        // nobody may not reach the build tree; a copy in the scratch directory it can.
        const std::string copy = scratch / program;
        shell("cp " + shell_quoted(binary) + " " + shell_quoted(copy) + " && chmod 0755 " + shell_quoted(copy));
        binary = copy;
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const std::string out = scratch / "stdout";
    const std::string err = scratch / "stderr";
    const Command ran = shell("cd " + shell_quoted(scratch.path()) + " && env " + environment + " " + prefix +
                              shell_quoted(binary) + " " + arguments + " >" + shell_quoted(out) + " 2>" +
                              shell_quoted(err) + " </dev/null");
    return Finished{ran.status, read_bytes(out), read_bytes(err)};
}

}  // namespace e2e
