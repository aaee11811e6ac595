#include "pc/host/host_machine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <unistd.h>

#include "pc/host/host_run.h"
#include "pc/host/notice_board.h"
#include "pc/host/terminal_geometry.h"
#include "pc/host/terminal_view.h"
#include "pc/posix/drive_map.h"
#include "pc/posix/host_clock.h"
#include "pc/posix/signals.h"
#include "pc/posix/standard_handles.h"
#include "pc/posix/terminal.h"
#include "pc/posix/terminal_keyboard.h"
#include "pc/posix/usage_notice.h"

extern char** environ;

namespace pc::host {

namespace {

constexpr std::chrono::milliseconds cursor_answer_timeout{200};

// The programs' "Device I/O error": what a run ends with, before it opens
// anything, when a closed standard handle cannot be put on /dev/null.
constexpr int device_io_error = 57;

// The command's name, for the manual page that a notice points to.
std::string program_name(int argc, char** argv) {
    const std::string path = argc > 0 && argv[0] ? argv[0] : "sramprep";
    return path.substr(path.find_last_of('/') + 1);
}

// The drives for the drive that the command line names, and what the user
// should know about it (why it has no usable card, a configuration file
// passed over, what the run meets on the card), on the standard error,
// which the programs' own output never uses.
std::array<std::unique_ptr<Drive>, drive_count> drives_for(const std::vector<std::string>& environment, int drive,
                                                  const std::string& program, NoticeBoard& notices) {
    DriveMapOptions options;
    options.later = [&notices](const DriveNotice& notice) { notices.post(notice.text); };
    return drives_of_run(build_drive_map(environment, drive, options), drive, environment, program, notices);
}

std::vector<std::string> environment_strings() {
    std::vector<std::string> strings;
    for (char** entry = environ; entry && *entry; ++entry)
        strings.emplace_back(*entry);
    return strings;
}

ScreenGeometry host_screen_geometry(const std::optional<Terminal>& terminal) {
    const std::optional<ScreenGeometry> candidates[] = {
        terminal_size(1), terminal_size(2), terminal_size(0), terminal ? terminal->size() : std::nullopt};
    return screen_geometry(candidates);
}

// Where the terminal's cursor stands. A terminal that does not answer gets
// column 1 of the last row, where a shell that has just taken a command at
// the bottom of the screen leaves it: the output then scrolls up into view
// and cannot overwrite lines above the cursor.
Position start_cursor(const Terminal& terminal, const ScreenGeometry& geometry) {
    std::optional<CursorReport> report;
    if (terminal.in_foreground())
        report = terminal.cursor_position(cursor_answer_timeout);
    if (!report)
        return {geometry.rows - 1, 0};
    return {std::clamp(report->row, 1, geometry.rows) - 1, std::clamp(report->column, 1, geometry.columns) - 1};
}

// The terminal on standard output, as the PC's screen.
struct Display {
    Display(TextScreen& screen, const Terminal& terminal, const ScreenGeometry& geometry)
        : console(screen), sink(1) {
        screen.set_cursor(start_cursor(terminal, geometry));
        view.emplace(screen, sink, coarse_now);
    }
    ConsoleDevice console;
    FdTerminalSink sink;
    std::optional<TerminalView> view;
};

// The run from start-up to the end, with everything put back at its return.
int run_at_the_terminal(int argc, char** argv, const ProgramMain& program) {
    BreakKeysIgnored break_keys;
    const std::optional<Terminal> terminal = Terminal::of_program();
    std::optional<TerminalSession> session;
    if (terminal)
        session.emplace(*terminal);
    const ScreenGeometry geometry = host_screen_geometry(terminal);
    TextScreen screen(geometry.columns, geometry.rows);
    Bios bios(screen, VideoAdapter::Vga);
    // The console on a terminal shows the program's own lines only: notices
    // that would land there wait until the terminal has been given back.
    const bool console_on_terminal = terminal && isatty(1);
    FdStream standard_error(2, device_info_of(2, false));
    NoticeBoard notices(console_on_terminal && isatty(2) ? NoticeBoard::Timing::AfterTheRun
                                                         : NoticeBoard::Timing::AsTheyArise,
                        standard_error);

    DosSetup setup;
    setup.environment = environment_strings();
    setup.command_tail = command_tail_from_arguments(argc, argv);
    const std::optional<int> drive = drive_named_in(setup.command_tail);
    if (drive)
        setup.drives = drives_for(setup.environment, *drive, program_name(argc, argv), notices);
    setup.command_tail.push_back(0x0D);

    std::optional<Display> display;
    if (console_on_terminal)
        display.emplace(screen, *terminal, geometry);
    std::optional<StandardOutput> redirected_output;
    if (!display)
        redirected_output.emplace(1);
    // Before a key is read, all that the program has written is out.
    const std::function<void()> bring_output_out = [&display, &redirected_output] {
        if (display)
            display->view->flush();
        if (redirected_output)
            redirected_output->flush();
    };

    FdStream input(0, device_info_of(0, true));
    std::unique_ptr<Keyboard> keyboard;
    if (isatty(0))
        keyboard = std::make_unique<TerminalKeyboard>(0, bring_output_out);
    else
        keyboard = std::make_unique<StreamKeyboard>(0);
    HostCpu cpu(bring_output_out);

    setup.standard_input = &input;
    setup.standard_output = display ? static_cast<StdStream*>(&display->console) : &redirected_output->stream();
    setup.keyboard = keyboard.get();
    setup.ending_requested = &ending_signal_word();
    Dos dos(std::move(setup));
    Machine machine{dos, bios, cpu};
    const int status = run_program(machine, program).value_or(0);
    sync_drives(dos);
    if (display)
        display->view->finish();
    if (redirected_output)
        redirected_output->flush();
    session.reset();
    if (status == usage_status && !drive)
        notices.post(usage_notice(argc > 1 ? argv[1] : "", program_name(argc, argv)));
    notices.run_ended();
    return status;
}

}  // namespace

int run(int argc, char** argv, const ProgramMain& program) {
    if (!open_closed_standard_handles())
        return device_io_error;
    EndingSignals ending_signals;
    const int status = run_at_the_terminal(argc, argv, program);
    ending_signals.end_by_received_signal();
    return status;
}

}  // namespace pc::host
