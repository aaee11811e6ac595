#pragma once
// The notices of a run: one line on standard error for each problem the
// user should know of, naming the fix. They are printed as they arise,
// unless they would land on the PC's screen in the middle of the run (the
// console is the terminal that standard error writes to): then they are
// held and printed after the run, once the terminal has been given back.
// A notice may name a path from the environment, which can hold any byte:
// a control byte printed as it is would steer the user's terminal (clear
// it, retitle it, hide what follows), so none is printed as it is.

#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/std_stream.h"

namespace pc::host {

// `text` with every control byte (C0, DEL, and the C1 controls U+0080 to
// U+009F) and every byte that is no part of valid UTF-8 written as \xHH.
std::string printable(std::string_view text);

class NoticeBoard {
public:
    enum class Timing { AsTheyArise, AfterTheRun };

    NoticeBoard(Timing timing, StdStream& standard_error) : timing_(timing), standard_error_(standard_error) {}
    NoticeBoard(const NoticeBoard&) = delete;
    NoticeBoard& operator=(const NoticeBoard&) = delete;

    // `text` is shown as printable() makes it, with a line end after it.
    void post(const std::string& text);
    // Prints the notices held so far; those posted later are printed at once.
    void run_ended();

private:
    void print(const std::string& text);

    Timing timing_;
    StdStream& standard_error_;
    std::vector<std::string> held_;
};

}  // namespace pc::host
