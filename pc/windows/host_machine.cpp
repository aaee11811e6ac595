/*
 * Gives the host's run its Windows side: the command's name, environment, streams, screen,
 * keyboard and drives. run() makes one WindowsFace and hands it to run_on, which works through
 * that interface. Output goes by way of a text screen and a console view when standard output has
 * a console window, and straight to the handle otherwise. Input is chosen separately by its own
 * handle, so that either one can be redirected alone.
 */
#include "pc/host/host_machine.h"

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/console_device.h"
#include "pc/host/host_run.h"
#include "pc/host/face.h"
#include "pc/dos/nul_device.h"
#include "pc/windows/break_keys.h"
#include "pc/windows/console.h"
#include "pc/windows/console_keyboard.h"
#include "pc/windows/console_view.h"
#include "pc/windows/drive_map.h"
#include "pc/windows/drive_notices.h"
#include "pc/windows/standard_handles.h"
#include "pc/windows/wide_text.h"

namespace pc::windows {

namespace {

// The command's name as the user types it, for the notices.
std::string program_name(int argc, char** argv) {
    std::string name = argc > 0 && argv[0] ? argv[0] : "sramprep";
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    // C:\tools\Prep.EXE becomes Prep.EXE here and Prep below.
    name = name.substr(name.find_last_of("/\\") + 1);
    // The length test comes first, so that the pointer never starts before the string; it also
    // leaves a name that is nothing but ".exe" as it is.
    if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0)
        name.resize(name.size() - 4);
    return name;
}

// Windows keeps each drive's current directory in variables named "=E:",
// which DOS programs never see.
std::vector<std::string> environment_strings() {
    std::vector<std::string> strings;
    wchar_t* const block = GetEnvironmentStringsW();
    if (!block)
        return strings;
    // The block is a row of zero-terminated strings closed by an empty one. The + 1 steps over
    // each terminator: "A=1", "B=2" and the empty string make two rounds.
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
        if (*entry != L'=')
            strings.push_back(utf8(entry));
    }
    FreeEnvironmentStringsW(block);
    return strings;
}

std::unique_ptr<StdStream> handle_stream(HANDLE handle, bool console_is_console) {
    // A process can be started without a standard handle (null), and a failed lookup gives
    // INVALID_HANDLE_VALUE. Both become a NUL device, so that callers get a stream in either case.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return std::make_unique<NulDevice>();
    return std::make_unique<HandleStream>(handle, device_info_of(handle, console_is_console));
}

// The console on standard output, as the PC's screen.
class Display final : public host::ProgramOutput {
public:
    // Both members work on the same screen: the device takes the program's bytes, and the view
    // draws the resulting cells. The view keeps a reference, so the screen must outlive this
    // object.
    Display(TextScreen& screen, HANDLE output, const ConsoleWindow& window)
        : console_(screen), view_(screen, output, window) {}
    StdStream& stream() override { return console_; }
    void flush() override { view_.flush(); }
    void finish() override { view_.finish(); }

private:
    ConsoleDevice console_;
    ConsoleView view_;
};

// The process at its console, or with its standard handles elsewhere. The
// break keys are ignored and the console's modes kept from the start of
// the run; the modes go back at its end, the break keys after it.
class WindowsFace final : public host::Face {
public:
    // Members are built in the order of their declaration, not of this list: the handles first,
    // because the rest is made from them, and break_keys_ before session_. Destruction runs
    // backwards, which puts the console's modes back while the break keys are still ignored. Keep
    // that order when adding members.
    WindowsFace(int argc, char** argv)
        : argc_(argc), argv_(argv), input_(GetStdHandle(STD_INPUT_HANDLE)), output_(GetStdHandle(STD_OUTPUT_HANDLE)),
          error_(GetStdHandle(STD_ERROR_HANDLE)), session_(std::in_place, input_, output_),
          window_(console_window(output_)), standard_error_(handle_stream(error_, false)),
          standard_input_(handle_stream(input_, true)) {}

    std::string program_name() const override { return windows::program_name(argc_, argv_); }
    std::vector<std::string> environment() const override { return environment_strings(); }
    host::ScreenGeometry screen_geometry() const override {
        return window_ ? window_->geometry : host::ScreenGeometry{};
    }

    StdStream& standard_error() override { return *standard_error_; }
    // With both output and errors at the console, a notice written during the run would land among
    // the cells that the view draws.
    bool notices_wait_for_the_end() const override { return window_ && is_console(error_); }

    host::DriveMap drive_map(const std::vector<std::string>& environment, int drive,
                             const host::DriveNoticeSink& later) override {
        // The clock keeps its default, the local time of Windows.
        DriveMapOptions options;
        options.later = later;
        return build_drive_map(environment, drive, options);
    }
    std::string unmapped_drive_notice(const std::vector<std::string>&, int drive) const override {
        return no_such_drive_notice(drive, program_name());
    }

    std::unique_ptr<host::ProgramOutput> program_output(TextScreen& screen) override {
        if (window_)
            return std::make_unique<Display>(screen, output_, *window_);
        return std::make_unique<host::RedirectedOutput<StandardOutput>>(output_);
    }
    StdStream& standard_input() override { return *standard_input_; }
    // Only a console keyboard takes the callback; with redirected input it is dropped unused.
    std::unique_ptr<Keyboard> keyboard(std::function<void()> bring_output_out) override {
        if (is_console(input_))
            return std::make_unique<ConsoleKeyboard>(input_, std::move(bring_output_out));
        return std::make_unique<StreamKeyboard>(input_);
    }

    // Ends the session before the face itself goes; the break keys stay ignored until then. A
    // second call, or the destructor after it, finds the optional empty and does nothing.
    void give_back_console() override { session_.reset(); }

private:
    int argc_;
    char** argv_;
    HANDLE input_;
    HANDLE output_;
    HANDLE error_;
    BreakKeysIgnored break_keys_;
    std::optional<ConsoleSession> session_;
    std::optional<ConsoleWindow> window_;
    std::unique_ptr<StdStream> standard_error_;
    std::unique_ptr<StdStream> standard_input_;
};

}  // namespace

}  // namespace pc::windows

// The face gives the host's run its primitives: the process at its console.
int pc::host::run(int argc, char** argv, const ProgramMain& program) {
    // Lives until run_on has returned, so references to its streams stay valid throughout the run;
    // its destructor then ends a session that is still open.
    windows::WindowsFace face(argc, argv);
    return run_on(face, argc, argv, program);
}
