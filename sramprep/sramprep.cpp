/*
 * Fills a card by appending one constant block of spaces to the data file until a failure stops
 * it. The program record ties the usage text and fill together, and main hands it to
 * front::run_program with the machine. Within fill the order is open, arm the trap, write, close,
 * end.
 */
#include "sramprep/sramprep.h"

#include <array>
#include <string>
#include <string_view>

#include "front/runtime.h"

namespace sramprep {

namespace {

constexpr std::array<std::string_view, 11> usage_screen = {
    "The purpose of SRAMPREP.EXE is to fill the RAM Card Memory with",
    "a DOS file which will be overwritten with data when the RAM Card",
    "Memory is subsequently used for data collection in a QUILLON computer.",
    "",
    "Usage is SRAMPREP x: where x is the drive letter of a PCMCIA Card Memory",
    "For example:  SRAMPREP E:",
    "",
    "Only use with a RAM Card Memory, or your hard disk will be filled! ",
    "",
    "Before using this routine format the RAM Card Memory, but do NOT",
    "add a volume label when requested, just press return.",
};

constexpr uint16_t progress_column = 15;
constexpr size_t block_size = 512;
constexpr std::array<char, block_size> block_text = [] {
    std::array<char, block_size> spaces;
    spaces.fill(' ');
    return spaces;
}();

// Appends blocks until the card takes no more; the card full ("Disk full")
// is the normal end, and every failure of the fill ends it quietly.
void fill(front::Runtime& run, const std::string& data_file_path) {
    // Opened outside the try, so a Failure thrown here goes to the caller instead of being
    // trapped.
    run.open_data_file(data_file_path);
    run.arm_trap();
    try {
        float block = 1;
        run.print_line("");
        run.print_text("Writing sector");
        while (run.failure_number() == 0) {
            run.move_to_column(progress_column);
            // The number is shown before its append: if the fourth block fails, 4 has already been
            // printed.
            run.print_single(block);
            block = block + 1.0f;
            run.append(front::ConstantText(block_text));
        }
    } catch (const front::Failure& failure) {
        // A failure that the trap refuses skips the closing and the orderly end below.
        if (!run.trap_takes(failure))
            throw;
    }
    run.close_all_files();
    run.orderly_end();
}

}  // namespace

const front::ProgramInfo program{
    .name = "SRAMPREP",
    .usage = usage_screen,
    .line_numbers = true,
    .segment = 0x0F3C,  // the report's "at address 0F3C:OOOO"
    .job = fill,
};

void main(pc::Machine& machine) { front::run_program(machine, program); }

}  // namespace sramprep
