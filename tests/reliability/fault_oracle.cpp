#include "tests/reliability/fault_oracle.h"

#include <algorithm>

namespace reliability {

namespace {

using pc::DeviceError;
using pc::DosError;

constexpr uint8_t device_unavailable = 68;
constexpr uint8_t permission_denied = 70;
constexpr uint8_t path_file_access_error = 75;
constexpr uint8_t too_many_files = 67;
constexpr uint8_t file_not_found = 53;
constexpr uint8_t path_not_found = 76;
constexpr uint8_t disk_not_ready = 71;
constexpr uint8_t bad_record_number = 63;
constexpr uint8_t disk_full = 61;
constexpr uint32_t block = 512;

bool in_open(Step step) {
    switch (step) {
    case Step::CurrentDirectory:
    case Step::OpenExisting:
    case Step::Create:
    case Step::CloseCreated:
    case Step::OpenAgain: return true;
    default: return false;
    }
}

bool is_data_write(Step step) { return step == Step::BlockWrite || step == Step::ShortBlockWrite; }

}  // namespace

uint8_t failure_for_device_error(DeviceError error, DosError extended) {
    if (extended == DosError::SharingViolation || extended == DosError::LockViolation)
        return permission_denied;
    switch (error) {
    case DeviceError::WriteProtected: return permission_denied;
    case DeviceError::UnknownUnit: return device_unavailable;
    case DeviceError::OutOfPaper: return 27;
    case DeviceError::WriteFault: return 25;
    case DeviceError::NotReady: return disk_not_ready;
    case DeviceError::UnknownMedia: return 72;
    default: return 57;
    }
}

Oracle::Oracle(Program program, pc::DosVersion version, const CardRun& clean,
               std::optional<uint32_t> old_data_file_size)
    : program_(program), version_(version), clean_(clean), old_size_(old_data_file_size),
      steps_(run_steps(clean.trace)) {}

// The blocks that the card takes whole.
uint32_t Oracle::full_blocks() const {
    uint32_t blocks = 0;
    for (const RunStep& step : steps_)
        blocks += step.step == Step::BlockWrite ? 1 : 0;
    return blocks;
}

size_t Oracle::disk_requests() const {
    size_t count = 0;
    for (const RunStep& step : steps_)
        count += step.disk ? 1 : 0;
    return count;
}

int Oracle::data_writes() const {
    int count = 0;
    for (const RunStep& step : steps_)
        count += is_data_write(step.step) ? 1 : 0;
    return count;
}

Outcome Oracle::without_fault() const {
    Outcome outcome;
    outcome.output = clean_.output;
    outcome.data_file_size = full_blocks() * block;
    return outcome;
}

// Which failure a refused request gives, or nothing when the run goes on.
std::optional<uint8_t> Oracle::failure_for_dos_answer(const RunStep& step, const pc::IoError& error) const {
    const bool extended = version_.at_least(3, 0);
    const bool violation = extended && (error.extended == DosError::SharingViolation ||
                                        error.extended == DosError::LockViolation);
    const uint8_t denied = violation ? permission_denied : path_file_access_error;
    switch (step.step) {
    case Step::DeviceInfo:
    case Step::ConsoleWrite:
    case Step::CloseAtFull: return std::nullopt;
    case Step::CurrentDirectory: return device_unavailable;
    case Step::OpenExisting:
        if (error.code == DosError::FileNotFound)
            return std::nullopt;  // the file is created
        if (error.code == DosError::PathNotFound)
            return path_not_found;
        return error.code == DosError::AccessDenied ? denied : too_many_files;
    case Step::Create:
        if (error.code == DosError::FileNotFound)
            return file_not_found;
        if (error.code == DosError::AccessDenied && extended && error.extended != DosError::CannotMakeDirectoryEntry)
            return path_file_access_error;
        return too_many_files;
    case Step::CloseCreated: return too_many_files;
    case Step::OpenAgain:
        if (error.code == DosError::FileNotFound)
            return file_not_found;
        return error.code == DosError::AccessDenied ? denied : too_many_files;
    case Step::CutOff:
    case Step::BlockWrite:
    case Step::ShortBlockWrite:
    case Step::FinalClose: return denied;
    case Step::MoveToEnd: return bad_record_number;
    }
    return std::nullopt;
}

std::string Oracle::output_before(const RunStep& step) const { return clean_.output.substr(0, step.output_before); }

Outcome Oracle::reported(uint8_t failure, const RunStep& step) const {
    Outcome outcome;
    outcome.status = failure;
    outcome.output = output_before(step);
    outcome.reports = {{failure}};
    return outcome;
}

// The blocks in the file once the end step has closed it: those handed
// over before the failing request, and the one still in the buffer.
uint32_t Oracle::blocks_after_trapped_end(const RunStep& step) const {
    switch (step.step) {
    case Step::ConsoleWrite: return step.pass > 1 ? step.pass - 1 : 0;
    case Step::CutOff: return 1;
    default: return step.pass - 2;
    }
}

Outcome Oracle::trapped(uint8_t failure, const RunStep& step) const {
    Outcome outcome;
    outcome.status = failure;
    outcome.output = output_before(step);
    // An old file that was never cut: block 1 goes over its start.
    if (step.step == Step::CutOff && old_size_.value_or(0) > 0) {
        outcome.data_file_size = std::max(*old_size_, block);
        return outcome;
    }
    uint32_t blocks = blocks_after_trapped_end(step);
    // The block still in the buffer finds the card full at the end step's
    // close, which is not trapped: "Disk full" is reported.
    if (blocks > full_blocks()) {
        blocks = full_blocks();
        outcome.status = disk_full;
        outcome.reports = {{disk_full}};
    }
    outcome.data_file_size = blocks * block;
    return outcome;
}

Outcome Oracle::failed_at(const RunStep& step, uint8_t failure, bool card_stays_away) const {
    if (program_ == Program::Hardprep || in_open(step.step) || step.step == Step::MoveToEnd ||
        step.step == Step::FinalClose)
        return reported(failure, step);
    // The channel was let go before the close at the card full, so the end
    // step has nothing left to close, even with the card away.
    if (step.step == Step::CloseAtFull) {
        Outcome outcome;
        outcome.status = failure;
        outcome.output = output_before(step);
        return outcome;
    }
    if (card_stays_away)
        return reported(disk_not_ready, step);
    return trapped(failure, step);
}

Outcome Oracle::once_at_request(size_t k, const pc::IoError& error) const {
    if (k == 0 || k > steps_.size())
        return without_fault();
    const RunStep& step = steps_[k - 1];
    if (step.step == Step::DeviceInfo)
        return without_fault();
    if (error.is_device()) {
        Outcome outcome = failed_at(step, failure_for_device_error(error.device, error.extended), false);
        // The end of the run (and the handler's disk reset) writes the FAT
        // out; a file that is then never closed leaves its new clusters
        // unclaimed.
        if (step.step == Step::CloseAtFull)
            outcome.clean_volume = false;
        return outcome;
    }
    const std::optional<uint8_t> failure = failure_for_dos_answer(step, error);
    if (failure)
        return failed_at(step, *failure, false);
    Outcome outcome = without_fault();
    if (step.step == Step::ConsoleWrite)
        outcome.output.erase(step.output_before, step.bytes);
    return outcome;
}

Outcome Oracle::card_removed_at_request(size_t k) const {
    size_t seen = 0;
    for (const RunStep& step : steps_)
        if (step.disk && ++seen == k)
            return failed_at(step, disk_not_ready, true);
    return without_fault();
}

const RunStep* Oracle::step_of_trace_index(size_t index) const {
    for (const RunStep& step : steps_)
        if (step.trace_index == index)
            return &step;
    return nullptr;
}

Outcome Oracle::at_sector_write(size_t n, pc::SectorStatus fault) const {
    if (n == 0 || n > clean_.write_requests.size())
        return without_fault();
    const RunStep* step = step_of_trace_index(clean_.write_requests[n - 1]);
    if (!step)
        return without_fault();
    const uint8_t failure = fault == pc::SectorStatus::Error            ? 25
                            : fault == pc::SectorStatus::WriteProtected ? permission_denied
                                                                        : disk_not_ready;
    Outcome outcome = failed_at(*step, failure, false);
    if (fault == pc::SectorStatus::Error && is_data_write(step->step))
        return outcome;
    // Beyond a lost block, what the card shows depends on where in its
    // request the write was: the volume may need a checker's repair.
    outcome.clean_volume = false;
    outcome.data_file_size.reset();
    // A fault that stays finds the card again in the end step's close
    // only if that close has something to write; so does a failed write of
    // the FAT or a directory, after which no data is written.
    if (outcome.reports == std::vector<std::vector<uint8_t>>{{}})
        outcome.reports = {{}, {failure}};
    return outcome;
}

Outcome Oracle::short_write(int j, uint32_t kept) const {
    int seen = 0;
    for (const RunStep& step : steps_) {
        if (!is_data_write(step.step) || ++seen != j)
            continue;
        Outcome outcome;
        outcome.output = output_before(step);
        outcome.data_file_size = (j - 1) * block + (step.step == Step::ShortBlockWrite ? 0 : kept);
        return outcome;
    }
    return without_fault();
}

}  // namespace reliability
