#pragma once
// A whole simulated PC for the tests: set it up (DOS version, environment,
// command tail, screen, standard handles, keys, drives, faults), run a
// program on it, then read what the program left: screen cells and cursor,
// standard-output bytes, exit status, break state, vectors, drives, trace.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/bios/bios.h"
#include "pc/dos/console_device.h"
#include "pc/dos/dos.h"
#include "pc/machine/machine.h"
#include "pc/sim/fault_plan.h"
#include "pc/sim/faulty_device.h"
#include "pc/sim/sim_keyboard.h"
#include "pc/sim/sim_streams.h"
#include "pc/bios/text_screen.h"
#include "pc/tools/format.h"
#include "pc/tools/memory_device.h"

namespace pc::sim {

enum class Target { Console, File, Nul, Printer };

// A card in a simulated drive: its medium stays readable after the run,
// and its faults can be switched at any time.
struct SimCard {
    std::shared_ptr<tools::MemoryDevice> medium;
    std::shared_ptr<MediumFaults> faults;
};

// The fixed date and time the simulated PC stamps on files.
inline constexpr DosDateTime sim_clock_time{2026, 12, 1, 10, 30, 0};

class SimPc {
public:
    // --- set-up, before run()
    DosVersion version{6, 22};
    std::vector<std::string> environment;
    std::string command_tail;  // as typed after the program name; CR is added
    int columns = 80;
    int rows = 25;
    VideoAdapter adapter = VideoAdapter::Vga;
    Position start_cursor{0, 0};  // BIOS form, from 0
    CursorShape start_shape{6, 7};
    Target output = Target::Console;
    Target input = Target::Console;
    bool break_checking = true;   // the user's setting before the run
    uint16_t printer_attribute = 0xA0C0;
    int default_drive = 2;
    std::array<std::unique_ptr<Drive>, drive_count> drives;
    std::array<std::string, drive_count> current_directories;
    SimKeyboard keyboard;
    FaultPlan plan;
    // Changes to the file, NUL or printer behind standard output (a full
    // disk, a printer out of paper) before the run starts.
    std::function<void(CapturingStream&)> build_output_device;

    void set_drive(char letter, std::unique_ptr<Drive> drive, std::string current_directory = "");
    // `medium` (a formatted card) as drive `letter`, through a FAT drive.
    SimCard insert_card(char letter, std::shared_ptr<tools::MemoryDevice> medium, std::string current_directory = "");

    // A screen filled with a recognisable pattern before the run, so that
    // tests see which cells the program wrote.
    void fill_screen(char ch);

    std::optional<uint8_t> run(const ProgramMain& program);

    // --- after run()
    TextScreen& screen() { return *screen_; }
    const std::string& output_bytes() const { return captured_output_->bytes; }
    Dos& dos() { return *dos_; }
    Drive* drive(char letter) const;
    bool vectors_restored() const;
    bool break_state_after() const { return dos_->break_checking(); }
    std::vector<std::string> trace(const std::vector<std::string>& prefixes = {}) const { return plan.lines(prefixes); }

private:
    void build();

    std::unique_ptr<TextScreen> screen_;
    std::unique_ptr<Bios> bios_;
    std::unique_ptr<ConsoleDevice> console_;
    std::unique_ptr<CapturingStream> captured_output_;
    std::unique_ptr<CapturingStream> captured_input_;
    std::unique_ptr<Dos> dos_;
    std::array<InterruptHandler*, 3> original_vectors_{};
    char fill_ = 0;
};

}  // namespace pc::sim
