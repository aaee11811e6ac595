#pragma once
// A built program in a real terminal: a tmux server of the test's own
// (its socket in the scratch directory, no configuration) with one pane of
// a fixed size, in which bash runs a script around the program: the
// terminal's modes are recorded before and after, a prelude puts the
// cursor where the test wants it, and after the program nothing more is
// written, so that the screen and cursor read afterwards are the program's.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/card_tools.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/wait.h"

namespace e2e {

struct PaneScript {
    std::string prelude;             // bash, run before the program
    std::string environment;         // bash assignments for the program, "A=1 B=2"
    std::string program;             // "sramprep"
    std::string command;             // the program's command as typed, in place of the built `program`
    std::string arguments;           // as typed: "E:"
    std::string redirections;        // "< /dev/null"
};

using support::wait_until;

// What the pane shows at one moment: its rows, each as wide as the pane,
// and the cursor (from 0).
struct PaneCapture {
    std::vector<std::string> rows;
    int cursor_x = 0;
    int cursor_y = 0;
    bool cursor_visible = false;
    bool operator==(const PaneCapture&) const = default;
};

class TmuxPane {
public:
    TmuxPane(const support::ScratchDir& scratch, int columns, int rows, const PaneScript& script);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    PaneCapture capture() const;
    // tmux draws what the program wrote in its own time: captures until
    // `complete` holds or the pane stays still for a while, and gives the
    // last capture.
    PaneCapture settled(const std::function<bool(const PaneCapture&)>& complete) const;
    // tmux key names: "x", "C-c", "Enter".
    void send_keys(const std::string& keys) const;
    // Bytes the terminal has taken as input that nobody has read yet.
    int waiting_input() const;

    // The script's milestones.
    bool prelude_done() const;   // the prelude reached its pause, if it has one
    void go_on() const;          // lets the prelude's pause end
    std::optional<int> program_pid() const;
    std::optional<int> exit_status() const;  // once the program has ended
    bool wait_for_end() const;
    // Whether the program sits in a read of its standard input, or in its
    // wait for a key.
    bool program_reads_input() const;
    std::string modes_before() const;
    std::string modes_after() const;

    // A prelude pause: the script waits, with the keyboard quiet (no echo,
    // keys kept), until go_on(); keys sent meanwhile are typed ahead.
    static std::string pause_for_typing_ahead();
    // A prelude that leaves the cursor at column 1 of row `row` (from 1),
    // with "row N" on the rows above.
    static std::string rows_above(int row);

private:
    std::string tmux(const std::string& arguments) const;
    std::string file(const std::string& name) const;

    const support::ScratchDir& scratch_;
    std::string socket_;
    int columns_;
};

}  // namespace e2e
