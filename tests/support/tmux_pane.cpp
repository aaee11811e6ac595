/*
 * Drives a private tmux server through its command line and follows the script's progress through
 * small files in the scratch directory. The constructor writes the script and starts a detached
 * session on it; the script then leaves its terminal modes, the program's process number and the
 * exit status in files that the accessors read. A prelude can pause by creating "ready" and
 * waiting for "go". Screen contents come from capture(), which settled() repeats until the test's
 * condition holds or the pane is quiet.
 */
#include "tests/support/tmux_pane.h"

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/host_file.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace e2e {

namespace {

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The shell creates a file before it writes to it, so text without its final newline counts as not
// there yet: "42\n" gives 42, an empty file gives nothing.
std::optional<int> number_in(const std::string& path) {
    const std::string text = support::read_text(path);
    if (text.empty() || text.back() != '\n')
        return std::nullopt;
    return std::stoi(text);
}

}  // namespace

// The scratch directory is kept by reference and must outlive the pane.
TmuxPane::TmuxPane(const support::ScratchDir& scratch, int columns, int rows, const PaneScript& script)
    : scratch_(scratch), socket_(scratch / "tmux.socket"), columns_(columns) {
    const std::string dir = support::shell_quoted(scratch.path());
    std::ofstream out(file("script"));
    // The inner sh records its own process number and then execs the program, which keeps that
    // number. The status is written after modes_after, so once exit_status() has a value the modes
    // can be read too. The final sleep keeps the pane open for captures.
    out << "stty -g > " << dir << "/modes_before\n"
        << "unset $(compgen -e | grep '^DOSDRIVE_')\n"
        // A break key reaches the script too: it waits for the program,
        // whose own dispositions stay the defaults, and goes on.
        << "trap : INT QUIT\n"
        << script.prelude << "\n"
        << script.environment << " sh -c 'echo $$ > \"$0\"; exec \"$@\"' " << dir << "/pid "
        << (script.command.empty() ? support::shell_quoted(built_program(script.program)) : script.command) << " "
        << script.arguments << " " << script.redirections
        << "\n"
        << "status=$?\n"
        << "stty -g > " << dir << "/modes_after\n"
        << "echo $status > " << dir << "/status\n"
        << "exec sleep 600\n";
    // The script must be complete on disk before bash starts reading it.
    out.close();
    tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
         " 'exec bash --norc --noprofile " + scratch.path() + "/script'");
}

TmuxPane::~TmuxPane() { tmux("kill-server"); }

std::string TmuxPane::tmux(const std::string& arguments) const {
    return support::shell("tmux -S " + support::shell_quoted(socket_) + " -f /dev/null " + arguments).output;
}

std::string TmuxPane::file(const std::string& name) const { return scratch_ / name; }

PaneCapture TmuxPane::capture() const {
    // One tmux command line, so that the rows and the cursor are of one moment.
    std::istringstream lines(tmux("capture-pane -p -N \\; display -p '#{cursor_x} #{cursor_y} #{cursor_flag}'"));
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);)
        all.push_back(line);
    PaneCapture capture;
    if (all.empty())
        return capture;
    // The last line is the cursor's: "0 5 1" means column 0, row 5, shown. It is taken off so that
    // only screen rows remain.
    std::istringstream(all.back()) >> capture.cursor_x >> capture.cursor_y >> capture.cursor_visible;
    all.pop_back();
    for (std::string& line : all) {
        // Every row gets the same width, so that it can be compared with an expected row as a
        // whole. The width counts bytes.
        line.resize(static_cast<size_t>(columns_), ' ');
        capture.rows.push_back(line);
    }
    return capture;
}

// Gives up after two seconds without a change, counted anew from each change, or after thirty
// seconds in all. The capture returned then need not satisfy `complete`, so the caller has to
// check it.
PaneCapture TmuxPane::settled(const std::function<bool(const PaneCapture&)>& complete) const {
    constexpr auto still_for = std::chrono::seconds(2);
    constexpr auto limit = std::chrono::seconds(30);
    const auto start = std::chrono::steady_clock::now();
    PaneCapture last = capture();
    auto last_change = start;
    while (!complete(last)) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_change > still_for || now - start > limit)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        PaneCapture next = capture();
        if (!(next == last)) {
            last = std::move(next);
            last_change = std::chrono::steady_clock::now();
        }
    }
    return last;
}

void TmuxPane::send_keys(const std::string& keys) const { tmux("send-keys " + keys); }

int TmuxPane::waiting_input() const {
    std::string tty = tmux("display -p '#{pane_tty}'");
    // The newline that ends tmux's answer would otherwise become part of the device path.
    tty.erase(tty.find_last_not_of('\n') + 1);
    // O_NOCTTY keeps the pane's terminal from becoming the test's own controlling terminal. A
    // terminal that cannot be opened gives -1, distinct from an empty queue.
    const int fd = ::open(tty.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    int count = 0;
    ioctl(fd, FIONREAD, &count);
    ::close(fd);
    return count;
}

bool TmuxPane::prelude_done() const { return exists(file("ready")); }
void TmuxPane::go_on() const { support::shell("touch " + support::shell_quoted(file("go"))); }
std::optional<int> TmuxPane::program_pid() const { return number_in(file("pid")); }
std::optional<int> TmuxPane::exit_status() const { return number_in(file("status")); }
bool TmuxPane::wait_for_end() const {
    return wait_until([&] { return exit_status().has_value(); });
}

bool TmuxPane::program_reads_input() const {
    const std::optional<int> pid = program_pid();
    if (!pid)
        return false;
    // read(2) is system call 0, and its first argument the descriptor; the
    // programs wait for a key in ppoll(2), system call 271, and nowhere else.
    const std::string call = support::read_text("/proc/" + std::to_string(*pid) + "/syscall");
    // These are x86-64 call numbers. The space after each keeps longer numbers from matching, and
    // a process that is not blocked shows "running", which matches neither.
    return call.rfind("0 0x0 ", 0) == 0 || call.rfind("271 ", 0) == 0;
}

std::string TmuxPane::modes_before() const { return support::read_text(file("modes_before")); }
std::string TmuxPane::modes_after() const { return support::read_text(file("modes_after")); }

// $0 is the script's path, so its directory is the scratch directory. "ready" appears only after
// echo is off, and the modes saved ahead of the prelude are put back at the end.
std::string TmuxPane::pause_for_typing_ahead() {
    return "stty -echo -icanon; touch \"$(dirname \"$0\")/ready\"\n"
           "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.005; done\n"
           "stty \"$(cat \"$(dirname \"$0\")/modes_before\")\"";
}

// For row 3 this prints "row 1" and "row 2", each with a newline, which leaves the cursor on row
// 3; row 1 needs no output.
std::string TmuxPane::rows_above(int row) {
    return row > 1 ? "printf 'row %d\\n' $(seq 1 " + std::to_string(row - 1) + ")" : "";
}

}  // namespace e2e
