/*
 * Runs one program to its end on a simulated PC whose drive E: is a card in memory, and gathers
 * what it left into a CardRun. The drive rests on a stack of sector devices: the memory, the fault
 * injector, the gathering layer if asked for, and the write log on top. Because the log sits above
 * the gathering, a sector write is charged to the request that issued it, even when the medium
 * gets it later.
 */
#include "tests/reliability/card_run.h"

#include <memory>

#include "hardprep/hardprep.h"
#include "pc/fat/fat_drive.h"
#include "pc/host/gathering_device.h"
#include "pc/sim/sim_pc.h"
#include "pc/tools/memory_device.h"
#include "sramprep/sramprep.h"

namespace reliability {

namespace {

// Notes, for each sector written, which DOS request was being served: the
// one the trace will show next.
class WriteLog final : public pc::SectorDevice {
public:
    WriteLog(std::unique_ptr<pc::SectorDevice> inner, const pc::sim::FaultPlan& plan, std::vector<size_t>& log)
        : inner_(std::move(inner)), plan_(plan), log_(log) {}

    uint64_t sector_count() const override { return inner_->sector_count(); }
    bool read_only() const override { return inner_->read_only(); }
    pc::SectorStatus read(uint64_t first, std::span<uint8_t> data) override { return inner_->read(first, data); }
    pc::SectorStatus write(uint64_t first, std::span<const uint8_t> data) override {
        // Logged before the write is passed down, so a failing write counts too. Two sectors
        // written while the trace holds 7 entries append 7 twice.
        log_.insert(log_.end(), data.size() / pc::sector_size, plan_.trace.size());
        return inner_->write(first, data);
    }
    pc::SectorStatus flush() override { return inner_->flush(); }
    pc::SectorStatus sync() override { return inner_->sync(); }

private:
    std::unique_ptr<pc::SectorDevice> inner_;
    // Held by reference, since the trace grows during the run; the plan and the log must outlive
    // this device.
    const pc::sim::FaultPlan& plan_;
    std::vector<size_t>& log_;
};

}  // namespace

const char* program_name(Program program) { return program == Program::Sramprep ? "SRAMPREP" : "HARDPREP"; }

pc::ProgramMain program_main(Program program) {
    return program == Program::Sramprep ? pc::ProgramMain(sramprep::main) : pc::ProgramMain(hardprep::main);
}

CardRun run_on_card(Program program, const std::vector<uint8_t>& image, const Faults& faults, bool at_the_console) {
    CardRun run;
    pc::sim::SimPc pc;
    pc.version = faults.version;
    pc.command_tail = "E:";
    if (at_the_console) {
        pc.keyboard.typed_after = std::string(1, 'k');  // not from a literal: see tests/support/concat.h
    } else {
        pc.output = pc::sim::Target::File;
        pc.input = pc::sim::Target::File;
    }
    pc.plan.faults = faults.requests;

    // Shared, as the bytes and the read count are still needed after the drive has taken the
    // stack.
    auto medium = std::make_shared<pc::tools::MemoryDevice>(image);
    auto medium_faults = std::make_shared<pc::sim::MediumFaults>(faults.medium);
    std::unique_ptr<pc::SectorDevice> below = std::make_unique<pc::sim::FaultyDevice>(medium, medium_faults);
    if (faults.writes_gathered)
        below = std::make_unique<pc::host::GatheringDevice>(std::move(below));
    auto device = std::make_unique<WriteLog>(std::move(below), pc.plan, run.write_requests);
    auto drive = pc::fat::make_fat_drive(std::move(device), [] { return pc::sim::sim_clock_time; });
    // Short writes act on the drive, above the sectors, so a block can be cut at any byte, such as
    // 100 of 512. The plan is copied, which leaves the caller's faults unchanged.
    pc.set_drive('E', with_short_writes(std::move(drive), std::make_shared<ShortWritePlan>(faults.short_write)));

    run.status = pc.run(program_main(program));
    run.output = pc.output_bytes();
    for (int row = 0; row < pc.rows; ++row)
        run.screen.push_back(pc.screen().row_text(row));
    run.cursor = pc.screen().cursor();
    run.trace = pc.plan.trace;
    run.image = std::move(medium->bytes());  // the drive holds nothing more: the run's end flushed it
    run.reads = medium_faults->reads;
    run.open_handles = pc.dos().open_file_handles();
    // False if either check fails.
    run.put_back = pc.vectors_restored() && pc.break_state_after();
    return run;
}

}  // namespace reliability
