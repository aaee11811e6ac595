#pragma once
// Holds a run with a fault to the outcome worked out for it and to what
// every run owes the card: nothing changed that is not the data file's,
// the other files as they were, the volume consistent or, where a cut left
// it short of that, damaged only in ways a checker repairs without loss;
// no handle left open, vectors and break state put back. Cards that a run
// left are kept, once each, for fsck.fat.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/card_footprint.h"
#include "tests/reliability/card_run.h"
#include "tests/reliability/fault_oracle.h"
#include "tests/reliability/sweep_cards.h"

namespace reliability {

// fsck.fat over every distinct card that runs left: a clean one must pass
// `fsck.fat -n`; a damaged one must be seen as damaged, and after
// `fsck.fat -a` pass and still hold every file that is not ours.
class FsckBatch {
public:
    explicit FsckBatch(const SweepCard& card);
    // The files that are not ours, as the card held them before any run.
    const std::vector<support::KeptFile>& files_before() const { return files_before_; }
    void add(const std::vector<uint8_t>& image, bool clean, const std::string& context);
    // Runs the checker; the number of cards it looked at.
    size_t check();

private:
    struct Kept {
        std::vector<uint8_t> image;
        bool clean;
        std::string context;
    };
    std::vector<support::KeptFile> files_before_;
    std::vector<Kept> kept_;
    std::vector<size_t> hashes_;
};

// Every expectation as a gtest failure naming `context`; true when all held.
bool expect_outcome(const Outcome& expected, const CardRun& run, Program program, const SweepCard& card,
                    const std::string& context, FsckBatch& fsck);

// The failure report line of `program` for `failure` as a pattern in which
// '#' stands for an upper-case hexadecimal digit.
std::string report_pattern(Program program, uint8_t failure);

}  // namespace reliability
