/*
 * Sets up a DOS machine around the process's standard handles, runs the program on it and takes it
 * down in order. Output goes either to a text screen shown in the console window or, when there is
 * no such window, to a redirected stream. Drives are opened only for a letter named on the command
 * line, and what they report goes to a notice board on standard error. The Dos setup holds plain
 * pointers to the streams and the keyboard, so the order of the locals in run_at_the_console()
 * matters.
 */
#include "pc/host/host_machine.h"

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/host/host_run.h"
#include "pc/host/notice_board.h"
#include "pc/nul_device.h"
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
    // Without a separator find_last_of() gives npos, and adding 1 wraps to 0, which keeps the
    // whole name.
    name = name.substr(name.find_last_of("/\\") + 1);
    // `C:\tools\PREP.EXE` ends up as `PREP`. A name that is nothing but ".exe" is left as it is.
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
    // The block is a run of zero-terminated strings closed by an empty one, so each step skips the
    // text and its terminator.
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
        if (*entry != L'=')
            strings.push_back(utf8(entry));
    }
    FreeEnvironmentStringsW(block);
    return strings;
}

// The drives for the drive that the command line names, and what the user
// should know about it, on the standard error.
std::array<std::unique_ptr<Drive>, drive_count> drives_for(const std::vector<std::string>& environment, int drive,
                                                           const std::string& program, host::NoticeBoard& notices) {
    DriveMapOptions options;
    // The callback keeps a reference to the board, which must therefore outlive the drives; the
    // caller declares the board before the objects that hold them.
    options.later = [&notices](const host::DriveNotice& notice) { notices.post(notice.text); };
    host::DriveMap map = build_drive_map(environment, drive, options);
    for (const host::DriveNotice& notice : map.notices)
        notices.post(notice.text);
    if (!map.drives[drive])
        notices.post(no_such_drive_notice(drive, program));
    // A member of a local is not moved by a plain return, and the unique_ptr elements cannot be
    // copied.
    return std::move(map.drives);
}

std::unique_ptr<StdStream> standard_error_stream(HANDLE handle) {
    // GetStdHandle gives null when the process has no such handle and INVALID_HANDLE_VALUE when it
    // fails. Either way notices go to the NUL device, so the board always has a stream.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return std::make_unique<NulDevice>();
    return std::make_unique<HandleStream>(handle, device_info_of(handle, false));
}

// The console on standard output, as the PC's screen.
struct Display {
    Display(TextScreen& screen, HANDLE output, const ConsoleWindow& window)
        : console(screen), view(screen, output, window) {}
    ConsoleDevice console;
    ConsoleView view;
};

int run_at_the_console(int argc, char** argv, const ProgramMain& program) {
    const HANDLE input_handle = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output_handle = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error_handle = GetStdHandle(STD_ERROR_HANDLE);
    BreakKeysIgnored break_keys;
    std::optional<ConsoleSession> session(std::in_place, input_handle, output_handle);
    const std::optional<ConsoleWindow> window = console_window(output_handle);
    // Without a console window the screen still needs a size, and takes the default geometry.
    const host::ScreenGeometry geometry = window ? window->geometry : host::ScreenGeometry{};
    TextScreen screen(geometry.columns, geometry.rows);
    Bios bios(screen, VideoAdapter::Vga);
    // The console shows the program's own lines only: notices that would
    // land there wait until the run is over.
    const std::unique_ptr<StdStream> standard_error = standard_error_stream(error_handle);
    host::NoticeBoard notices(window && is_console(error_handle) ? host::NoticeBoard::Timing::AfterTheRun
                                                                 : host::NoticeBoard::Timing::AsTheyArise,
                              *standard_error);

    DosSetup setup;
    setup.environment = environment_strings();
    setup.command_tail = host::command_tail_from_arguments(argc, argv);
    // The drive is looked for before the carriage return is added, so the search sees only what
    // the user typed.
    if (const std::optional<int> drive = host::drive_named_in(setup.command_tail))
        setup.drives = drives_for(setup.environment, *drive, program_name(argc, argv), notices);
    // DOS programs expect the command tail to end with a carriage return.
    setup.command_tail.push_back(0x0D);

    std::optional<Display> display;
    if (window)
        display.emplace(screen, output_handle, *window);
    std::optional<StandardOutput> redirected_output;
    // Exactly one of `display` and `redirected_output` is filled, and the choice of standard
    // output below relies on that.
    if (!display)
        redirected_output.emplace(output_handle);
    // Before a key is read, all that the program has written is out.
    const std::function<void()> bring_output_out = [&display, &redirected_output] {
        if (display)
            display->view.flush();
        if (redirected_output)
            redirected_output->flush();
    };

    std::unique_ptr<StdStream> input;
    if (input_handle == nullptr || input_handle == INVALID_HANDLE_VALUE)
        input = std::make_unique<NulDevice>();
    else
        input = std::make_unique<HandleStream>(input_handle, device_info_of(input_handle, true));
    std::unique_ptr<Keyboard> keyboard;
    if (is_console(input_handle))
        keyboard = std::make_unique<ConsoleKeyboard>(input_handle, bring_output_out);
    else
        keyboard = std::make_unique<StreamKeyboard>(input_handle);
    host::HostCpu cpu(bring_output_out);

    // These pointers do not own anything. The objects behind them are declared before `dos` and so
    // are destroyed after it.
    setup.standard_input = input.get();
    setup.standard_output = display ? static_cast<StdStream*>(&display->console) : &redirected_output->stream();
    setup.keyboard = keyboard.get();
    Dos dos(std::move(setup));
    Machine machine{dos, bios, cpu};
    // A run that ends without a status of its own counts as 0.
    const int status = run_program(machine, program).value_or(0);
    // The drives are synced while the board is still collecting, so a notice raised here can still
    // be shown by run_ended().
    host::sync_drives(dos);
    if (display)
        display->view.finish();
    if (redirected_output)
        redirected_output->flush();
    // Ended by hand, because as a local the session would otherwise last beyond the notices
    // printed next.
    session.reset();
    notices.run_ended();
    return status;
}

}  // namespace

}  // namespace pc::windows

namespace pc::host {

int run(int argc, char** argv, const ProgramMain& program) { return windows::run_at_the_console(argc, argv, program); }

}  // namespace pc::host
