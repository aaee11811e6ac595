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

#include "pc/dos/console_device.h"
#include "pc/host/host_run.h"
#include "pc/host/face.h"
#include "pc/host/unmapped_drive_notice.h"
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

namespace pc::posix {

namespace {

constexpr std::chrono::milliseconds cursor_answer_timeout{200};

// The programs' "Device I/O error": what a run ends with, before it opens
// anything, when a closed standard handle cannot be put on /dev/null.
constexpr int device_io_error = 57;

std::vector<std::string> environment_strings() {
    std::vector<std::string> strings;
    for (char** entry = environ; entry && *entry; ++entry)
        strings.emplace_back(*entry);
    return strings;
}

host::ScreenGeometry host_screen_geometry(const std::optional<Terminal>& terminal) {
    const std::optional<host::ScreenGeometry> candidates[] = {
        terminal_size(1), terminal_size(2), terminal_size(0), terminal ? terminal->size() : std::nullopt};
    return host::screen_geometry(candidates);
}

// Where the terminal's cursor stands. A terminal that does not answer gets
// column 1 of the last row, where a shell that has just taken a command at
// the bottom of the screen leaves it: the output then scrolls up into view
// and cannot overwrite lines above the cursor.
Position start_cursor(const Terminal& terminal, const host::ScreenGeometry& geometry) {
    std::optional<host::CursorReport> report;
    if (terminal.in_foreground())
        report = terminal.cursor_position(cursor_answer_timeout);
    if (!report)
        return {geometry.rows - 1, 0};
    return {std::clamp(report->row, 1, geometry.rows) - 1, std::clamp(report->column, 1, geometry.columns) - 1};
}

// The terminal on standard output, as the PC's screen.
class Display final : public host::ProgramOutput {
public:
    Display(TextScreen& screen, const Terminal& terminal) : console_(screen), sink_(1) {
        screen.set_cursor(start_cursor(terminal, {screen.columns(), screen.rows()}));
        view_.emplace(screen, sink_, coarse_now);
    }
    StdStream& stream() override { return console_; }
    void flush() override { view_->flush(); }
    void finish() override { view_->finish(); }

private:
    ConsoleDevice console_;
    FdTerminalSink sink_;
    std::optional<host::TerminalView> view_;
};

// The process on a terminal, or with its standard handles elsewhere. The
// break keys are ignored and the terminal's modes kept from the start of
// the run; the modes go back at its end, the break keys after it.
class PosixFace final : public host::Face {
public:
    PosixFace(int argc, char** argv)
        : argc_(argc), argv_(argv), terminal_(Terminal::of_program()), standard_error_(2, device_info_of(2, false)),
          standard_input_(0, device_info_of(0, true)) {
        if (terminal_)
            session_.emplace(*terminal_);
    }

    std::string program_name() const override {
        const std::string path = argc_ > 0 && argv_[0] ? argv_[0] : "sramprep";
        return path.substr(path.find_last_of('/') + 1);
    }
    std::vector<std::string> environment() const override { return environment_strings(); }
    host::ScreenGeometry screen_geometry() const override { return host_screen_geometry(terminal_); }

    StdStream& standard_error() override { return standard_error_; }
    bool notices_wait_for_the_end() const override { return console_on_terminal() && isatty(2); }

    host::DriveMap drive_map(const std::vector<std::string>& environment, int drive,
                       const host::DriveNoticeSink& later) override {
        DriveMapOptions options;
        options.later = later;
        return build_drive_map(environment, drive, options);
    }
    std::string unmapped_drive_notice(const std::vector<std::string>& environment, int drive) const override {
        return host::unmapped_drive_notice(environment, drive, program_name());
    }

    std::unique_ptr<host::ProgramOutput> program_output(TextScreen& screen) override {
        if (console_on_terminal())
            return std::make_unique<Display>(screen, *terminal_);
        return std::make_unique<host::RedirectedOutput<StandardOutput>>(1);
    }
    StdStream& standard_input() override { return standard_input_; }
    std::unique_ptr<Keyboard> keyboard(std::function<void()> bring_output_out) override {
        if (isatty(0))
            return std::make_unique<TerminalKeyboard>(0, std::move(bring_output_out));
        return std::make_unique<StreamKeyboard>(0);
    }
    const volatile std::sig_atomic_t* ending_requested() const override { return &ending_signal_word(); }

    void give_back_console() override { session_.reset(); }
    std::optional<std::string> usage_notice(const std::string& argument) const override {
        return posix::usage_notice(argument, program_name());
    }

private:
    // The console on a terminal shows the program's own lines only.
    bool console_on_terminal() const { return terminal_ && isatty(1); }

    int argc_;
    char** argv_;
    BreakKeysIgnored break_keys_;
    std::optional<Terminal> terminal_;
    std::optional<TerminalSession> session_;
    FdStream standard_error_;
    FdStream standard_input_;
};

}  // namespace

}  // namespace pc::posix

// The face gives the host's run its primitives: the process on a terminal.
int pc::host::run(int argc, char** argv, const ProgramMain& program) {
    if (!posix::open_closed_standard_handles())
        return posix::device_io_error;
    posix::EndingSignals ending_signals;
    int status = 0;
    {
        posix::PosixFace face(argc, argv);
        status = run_on(face, argc, argv, program);
    }
    ending_signals.end_by_received_signal();
    return status;
}

