/*
 * Assembles a simulated PC from the public settings, runs a program on it and keeps the parts for
 * inspection. run calls build, which makes the screen, then the BIOS and console that refer to it,
 * then the standard streams, and last the Dos that ties them together. The accessors for results
 * read those parts, so they need a run first. Cards go in beforehand through insert_card, which
 * stacks a FAT drive on a FaultyDevice on the memory medium.
 */
#include "pc/sim/sim_pc.h"

#include "pc/fat/fat_drive.h"

namespace pc::sim {

namespace {

constexpr uint8_t watched_vectors[] = {vector::DivideFault, vector::Overflow, vector::CriticalError};

// Either case gives the same index: 'e' and 'E' both give 4, counting from A as 0.
int drive_index(char letter) {
    return (letter >= 'a' && letter <= 'z') ? letter - 'a' : letter - 'A';
}

}  // namespace

void SimPc::set_drive(char letter, std::unique_ptr<Drive> drive, std::string current_directory) {
    const int index = drive_index(letter);
    drives[index] = std::move(drive);
    current_directories[index] = std::move(current_directory);
}

SimCard SimPc::insert_card(char letter, std::shared_ptr<tools::MemoryDevice> medium, std::string current_directory) {
    // The returned card and the device share the medium and the faults, so a switch made by the
    // test still reaches the drive after it has moved into the Dos.
    SimCard card{std::move(medium), std::make_shared<MediumFaults>()};
    auto device = std::make_unique<FaultyDevice>(card.medium, card.faults);
    set_drive(letter, fat::make_fat_drive(std::move(device), [] { return sim_clock_time; }),
              std::move(current_directory));
    return card;
}

void SimPc::fill_screen(char ch) { fill_ = ch; }

void SimPc::build() {
    screen_ = std::make_unique<TextScreen>(columns, rows, columns == 40 ? 0x01 : 0x03);
    if (fill_) {
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < columns; ++col)
                screen_->write_cell(row, col, Cell{static_cast<uint8_t>(fill_), 0x07});
    }
    screen_->set_cursor(start_cursor);
    screen_->set_cursor_shape(start_shape);
    bios_ = std::make_unique<Bios>(*screen_, adapter);
    console_ = std::make_unique<ConsoleDevice>(*screen_);

    auto captured = [this](Target target) {
        switch (target) {
        case Target::Nul: {
            auto stream = std::make_unique<CapturingStream>(device_info::nul, 0x8004);
            stream->keep = false;
            return stream;
        }
        case Target::Printer:
            return std::make_unique<CapturingStream>(device_info::printer, printer_attribute);
        default:
            return std::make_unique<CapturingStream>(device_info::disk_file(2), 0);
        }
    };
    // Made even when output is the console, so that output_bytes has a stream to read; the Dos is
    // then given the console instead.
    captured_output_ = captured(output);
    if (build_output_device)
        build_output_device(*captured_output_);
    captured_input_ = captured(input);

    DosSetup setup;
    setup.version = version;
    setup.environment = environment;
    setup.command_tail.assign(command_tail.begin(), command_tail.end());
    setup.command_tail.push_back(0x0D);
    // The drives move into the Dos here, which is why drive() asks dos_ and not this array.
    setup.drives = std::move(drives);
    setup.current_directories = current_directories;
    setup.default_drive = default_drive;
    setup.standard_input = input == Target::Console ? static_cast<StdStream*>(console_.get()) : captured_input_.get();
    setup.standard_output =
        output == Target::Console ? static_cast<StdStream*>(console_.get()) : captured_output_.get();
    setup.keyboard = &keyboard;
    setup.monitor = &plan;
    setup.break_checking = break_checking;
    dos_ = std::make_unique<Dos>(std::move(setup));
    // Recorded after the Dos exists and before the program runs, so vectors_restored compares
    // against what the program found.
    for (size_t i = 0; i < std::size(watched_vectors); ++i)
        original_vectors_[i] = dos_->vector_of(watched_vectors[i]);
    keyboard.start();
}

std::optional<uint8_t> SimPc::run(const ProgramMain& program) {
    build();
    Machine machine{*dos_, *bios_, keyboard};
    const std::optional<uint8_t> status = run_program(machine, program);
    // As a host's run ends, unless the plan took the card out.
    if (!plan.card_out())
        dos_->sync_drives();
    return status;
}

Drive* SimPc::drive(char letter) const { return dos_->drive(drive_index(letter)); }

bool SimPc::vectors_restored() const {
    for (size_t i = 0; i < std::size(watched_vectors); ++i)
        if (dos_->vector_of(watched_vectors[i]) != original_vectors_[i])
            return false;
    return true;
}

}  // namespace pc::sim
