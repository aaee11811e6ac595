/*
 * `run_on` builds the whole run from what the face supplies: screen, BIOS, DOS setup, output,
 * keyboard and CPU. The arguments become a command tail, the tail yields a drive letter, and only
 * a letter leads to drives being asked for. One `NoticeBoard` takes the messages from the drive
 * setup and from the end of the run, and is told that the run is over as the last step.
 */
#include "pc/host/host_run.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "pc/host/notice_board.h"

namespace pc::host {

// `argv[0]` is skipped: a single argument `E:` gives the three bytes " E:", and no arguments give
// an empty tail.
std::vector<uint8_t> command_tail_from_arguments(int argc, const char* const* argv) {
    std::vector<uint8_t> tail;
    for (int i = 1; i < argc; ++i) {
        tail.push_back(' ');
        tail.insert(tail.end(), argv[i], argv[i] + std::strlen(argv[i]));
    }
    // The cut counts bytes and may fall inside an argument.
    if (tail.size() > command_tail_room)
        tail.resize(command_tail_room);
    return tail;
}

std::optional<int> drive_named_in(std::span<const uint8_t> tail) {
    const auto first = std::find_if(tail.begin(), tail.end(), [](uint8_t c) { return c != ' '; });
    // Tested before any indexing, so an empty or all-space tail never has `first[0]` or `first[1]`
    // read. For " e:" the result is 'e' - 'a' = 4.
    if (tail.end() - first < 2 || first[1] != ':')
        return std::nullopt;
    const uint8_t letter = first[0];
    if (letter >= 'A' && letter <= 'Z')
        return letter - 'A';
    if (letter >= 'a' && letter <= 'z')
        return letter - 'a';
    return std::nullopt;
}

// The count is ignored; the pause is 150 ms whatever is asked for.
void HostCpu::count_down(uint32_t) {
    before_pause_();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

namespace {

// The drives for the drive that the command line names, and what the user
// should know about it (why it has no usable card, a configuration file
// passed over, what the run meets on the card), on the standard error,
// which the programs' own output never uses.
std::array<std::unique_ptr<Drive>, drive_count> drives_for(Face& face, const std::vector<std::string>& environment,
                                                           int drive, NoticeBoard& notices) {
    // The callback keeps a reference to the board, so `notices` has to outlive the drives.
    DriveMap map =
        face.drive_map(environment, drive, [&notices](const DriveNotice& notice) { notices.post(notice.text); });
    for (const DriveNotice& notice : map.notices)
        notices.post(notice.text);
    if (!map.drives[drive])
        notices.post(face.unmapped_drive_notice(environment, drive));
    return std::move(map.drives);
}

}  // namespace

int run_on(Face& face, int argc, char** argv, const ProgramMain& program) {
    const ScreenGeometry geometry = face.screen_geometry();
    TextScreen screen(geometry.columns, geometry.rows);
    Bios bios(screen, VideoAdapter::Vga);
    NoticeBoard notices(face.notices_wait_for_the_end() ? NoticeBoard::Timing::AfterTheRun
                                                        : NoticeBoard::Timing::AsTheyArise,
                        face.standard_error());

    DosSetup setup;
    setup.environment = face.environment();
    setup.command_tail = command_tail_from_arguments(argc, argv);
    const std::optional<int> drive = drive_named_in(setup.command_tail);
    if (drive)
        setup.drives = drives_for(face, setup.environment, *drive, notices);
    // Added after the cut to `command_tail_room`, so the tail reaches DOS with at most 127 bytes,
    // the carriage return included.
    setup.command_tail.push_back(0x0D);

    const std::unique_ptr<ProgramOutput> output = face.program_output(screen);
    // Before a key is read, all that the program has written is out.
    const std::function<void()> bring_output_out = [&output] { output->flush(); };
    const std::unique_ptr<Keyboard> keyboard = face.keyboard(bring_output_out);
    HostCpu cpu(bring_output_out);
    // DOS gets plain pointers to the streams and the keyboard. `output` and `keyboard` are
    // declared before `dos` and so are destroyed after it.
    setup.standard_input = &face.standard_input();
    setup.standard_output = &output->stream();
    setup.keyboard = keyboard.get();
    setup.ending_requested = face.ending_requested();
    Dos dos(std::move(setup));
    Machine machine{dos, bios, cpu};
    const int status = run_program(machine, program).value_or(0);
    // The drives are synced while the board may still be holding notices, so a problem met here is
    // told with the others once the console is back.
    dos.sync_drives();
    output->finish();
    face.give_back_console();
    if (status == usage_status && !drive) {
        if (const std::optional<std::string> notice = face.usage_notice(argc > 1 ? argv[1] : ""))
            notices.post(*notice);
    }
    notices.run_ended();
    return status;
}

}  // namespace pc::host
