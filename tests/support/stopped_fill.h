#pragma once
// A fill that the write stop holds in its middle, with its standard output
// to /dev/null, a file, a pipe or a terminal (a tmux pane): what the test
// sees of its process there, and how the fill ends once it is let go.

#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace e2e {

enum class FillOutput { Null, File, Pipe, Terminal };

struct StoppedFill {
    bool stopped = false;  // the fill reached the stop
    int threads = 0;       // in /proc/PID/task while it was stopped
    std::string output;    // what /proc/PID/fd/1 names then; not looked at on a terminal
    bool output_as_asked = false;  // that is /dev/null, the file or a pipe, as asked; true on a terminal
    int exit_status = -1;
};

// `command`: the program and its arguments as bash takes them ("'.../sramprep'
// E:", "wine '.../sramprep.exe' F:"); `environment`: "NAME=value" variables,
// the write stop's among them. A file output is "out.txt" in `scratch`.
StoppedFill stop_a_fill(const support::ScratchDir& scratch, FillOutput output, const std::string& command,
                        const std::vector<std::string>& environment);

}  // namespace e2e
