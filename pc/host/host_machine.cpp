#include "pc/host/host_machine.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>

#include "pc/host/break_keys.h"
#include "pc/host/command_line.h"
#include "pc/host/drive_map.h"
#include "pc/host/host_streams.h"

extern char** environ;

namespace pc::host {

namespace {

// The key prompt's busy pause: long enough that a key already on its way
// is discarded, short enough not to be noticed.
class HostCpu final : public Cpu {
public:
    void count_down(uint32_t) override { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }
};

class StreamKeyboard final : public Keyboard {
public:
    void discard_waiting() override {}
    uint8_t read_key() override {
        uint8_t key = 0;
        return ::read(0, &key, 1) == 1 ? key : 0x0D;
    }
};

// Why the drive that the command line names has no usable card, on the
// standard error, which the programs' own output never uses.
void tell_about_named_drive(const DriveMap& map, const std::vector<uint8_t>& tail) {
    const auto first = std::find_if(tail.begin(), tail.end(), [](uint8_t c) { return c != ' '; });
    if (first == tail.end())
        return;
    const int letter = std::toupper(*first);
    for (const DriveNotice& notice : map.notices)
        if (notice.drive == letter - 'A')
            std::fprintf(stderr, "%s\n", notice.text.c_str());
}

std::vector<std::string> environment_strings() {
    std::vector<std::string> strings;
    for (char** entry = environ; entry && *entry; ++entry)
        strings.emplace_back(*entry);
    return strings;
}

}  // namespace

int run(int argc, char** argv, void (*program)(Machine&)) {
    BreakKeysIgnored break_keys;
    TextScreen screen(80, 25);
    Bios bios(screen, VideoAdapter::Vga);
    FdStream input(0, device_info_of(0, true));
    FdStream output(1, device_info_of(1, false));
    StreamKeyboard keyboard;
    HostCpu cpu;

    DosSetup setup;
    setup.environment = environment_strings();
    setup.command_tail = command_tail_from_arguments(argc, argv);
    DriveMap map = build_drive_map(setup.environment);
    tell_about_named_drive(map, setup.command_tail);
    setup.drives = std::move(map.drives);
    setup.command_tail.push_back(0x0D);
    setup.standard_input = &input;
    setup.standard_output = &output;
    setup.keyboard = &keyboard;
    Dos dos(std::move(setup));
    Machine machine{dos, bios, cpu};
    return run_program(machine, program).value_or(0);
}

}  // namespace pc::host
