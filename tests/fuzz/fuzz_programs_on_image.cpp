// Both programs run on the simulated PC with an arbitrary card image in
// drive E:. Every run must end (no crash, no hang), with one of the exit
// statuses the failures give, no handle left open and the card's first
// sector untouched; on a card that the consistency check finds clean (and
// whose directories hold nothing past their end) the run leaves it clean.

#include <cstdlib>
#include <memory>

#include "hardprep/hardprep.h"
#include "pc/fat/fat_drive.h"
#include "pc/sim/sim_pc.h"
#include "pc/tools/check.h"
#include "pc/tools/memory_device.h"
#include "sramprep/sramprep.h"
#include "tests/fuzz/fuzz_image.h"

namespace {

constexpr size_t largest_image = 256 * 1024;

bool allowed_status(uint8_t status) {
    switch (status) {
    case 0: case 25: case 53: case 57: case 61: case 63: case 67: case 68: case 70: case 71: case 72: case 75: case 76:
        return true;
    default:
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The last byte picks the program, the rest is the image.
    const bool fill = data[size - 1] & 1;
    auto medium = std::make_shared<pc::tools::MemoryDevice>(fuzz::image_from(std::span(data, size - 1), largest_image));
    const bool clean = pc::tools::check_volume(*medium).empty() && fuzz::directories_end_cleanly(*medium);

    pc::sim::SimPc pc;
    pc.command_tail = "E:";
    pc.output = pc::sim::Target::File;
    pc.input = pc::sim::Target::File;
    pc.set_drive('E', pc::fat::make_fat_drive(std::make_unique<fuzz::GuardedDevice>(*medium),
                                              [] { return pc::sim::sim_clock_time; }));
    const std::optional<uint8_t> status = pc.run(fill ? sramprep::main : hardprep::main);

    if (!status || !allowed_status(*status) || pc.dos().open_file_handles() != 0)
        std::abort();
    if (clean && !pc::tools::check_volume(*medium).empty())
        std::abort();
    return 0;
}
