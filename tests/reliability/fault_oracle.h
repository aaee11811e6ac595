#pragma once
// What a run with one fault must end in, worked out from the rules of the
// failures (which failure a DOS answer or a critical error gives at each
// step, whether the fill's trap takes it, what the end's close then meets)
// and from the run without the fault, never from the code under test.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/base/io_error.h"
#include "pc/base/sector_device.h"
#include "tests/reliability/card_run.h"
#include "tests/reliability/run_steps.h"

namespace reliability {

// The failure that the critical-error handler raises for a device error.
uint8_t failure_for_device_error(pc::DeviceError error, pc::DosError extended);

struct Outcome {
    uint8_t status = 0;
    std::string output;  // standard output before any failure report
    // The failure reports that may follow, one list of failure numbers per
    // allowed ending; most outcomes allow exactly one.
    std::vector<std::vector<uint8_t>> reports{{}};
    std::optional<uint32_t> data_file_size;  // when it is certain
    bool clean_volume = true;                // nothing for a checker to repair
};

class Oracle {
public:
    // `old_data_file_size`: the size of the DATA.FIL on the card before the run, if any.
    Oracle(Program program, pc::DosVersion version, const CardRun& clean, std::optional<uint32_t> old_data_file_size);

    Outcome without_fault() const;
    // A request-level fault, once, at the k-th request offered to the fault plan (from 1).
    Outcome once_at_request(size_t k, const pc::IoError& error) const;
    // The card gone from the k-th request that concerns its drive on (from 1).
    Outcome card_removed_at_request(size_t k) const;
    // A fault on the medium at the n-th sector write (from 1): a media
    // error then, or the card pulled out, or its write protection slid on,
    // for good.
    Outcome at_sector_write(size_t n, pc::SectorStatus fault) const;
    // The j-th write of data to the card (from 1) takes only `kept` bytes.
    Outcome short_write(int j, uint32_t kept) const;

    const std::vector<RunStep>& steps() const { return steps_; }
    size_t disk_requests() const;
    size_t sector_writes() const { return clean_.write_requests.size(); }
    int data_writes() const;

private:
    std::optional<uint8_t> failure_for_dos_answer(const RunStep& step, const pc::IoError& error) const;
    Outcome failed_at(const RunStep& step, uint8_t failure, bool card_stays_away) const;
    Outcome reported(uint8_t failure, const RunStep& step) const;
    Outcome trapped(uint8_t failure, const RunStep& step) const;
    uint32_t blocks_after_trapped_end(const RunStep& step) const;
    uint32_t full_blocks() const;
    std::string output_before(const RunStep& step) const;
    const RunStep* step_of_trace_index(size_t index) const;

    Program program_;
    pc::DosVersion version_;
    const CardRun& clean_;
    std::optional<uint32_t> old_size_;
    std::vector<RunStep> steps_;
};

}  // namespace reliability
