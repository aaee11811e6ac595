#pragma once
// Holds a run with a fault to the outcome worked out for it and to what
// every run owes the card: nothing changed that is not the data file's,
// the other files as they were, the volume consistent or, where a cut left
// it short of that, damaged only in ways a checker repairs without loss;
// no handle left open, vectors and break state put back. Cards that a run
// left are kept, once each, for fsck.fat.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/card_footprint.h"
#include "tests/support/scratch_dir.h"
#include "tests/reliability/card_run.h"
#include "tests/reliability/fault_oracle.h"
#include "tests/reliability/sweep_cards.h"

namespace reliability {

// What fsck.fat must find on a card that a run left.
enum class FsckVerdict {
    Clean,                // `fsck.fat -n` passes
    Repairable,           // `fsck.fat -n` sees damage, and after `fsck.fat -a` passes with every file not ours kept
    LostClustersAtWorst,  // `fsck.fat -n` finds nothing, or clusters that nothing claims and nothing else
};

// fsck.fat over every distinct card that runs left, each held to its verdict.
class FsckBatch {
public:
    explicit FsckBatch(const SweepCard& card);
    // The files that are not ours, as the card held them before any run.
    const std::vector<support::KeptFile>& files_before() const { return files_before_; }
    // The image goes to a file at once, its runs of zeros as holes: cards
    // of 33 MiB are mostly zeros.
    void add(const std::vector<uint8_t>& image, FsckVerdict verdict, const std::string& context);
    // Runs the checker; the number of cards it looked at.
    size_t check();

private:
    struct Kept {
        std::string path;
        FsckVerdict verdict;
        std::string context;
    };
    std::vector<support::KeptFile> files_before_;
    support::ScratchDir scratch_;
    std::vector<Kept> kept_;
    std::vector<size_t> hashes_;
};

// Every expectation as a gtest failure naming `context`; true when all held.
bool expect_outcome(const Outcome& expected, const CardRun& run, Program program, const SweepCard& card,
                    const std::string& context, FsckBatch& fsck);

// What every run with a fault owes the card, whatever its failure: the
// same as for expect_outcome, with a volume that is clean or has clusters
// that nothing claims at worst; and exit status 0 only for a card as the
// run without the fault left it: clean, `DATA.FIL` of `full_size`.
bool expect_sound_card(const CardRun& run, std::optional<uint32_t> full_size, const SweepCard& card,
                       const std::string& context, FsckBatch& fsck);

// The failure report line of `program` for `failure` as a pattern in which
// '#' stands for an upper-case hexadecimal digit.
std::string report_pattern(Program program, uint8_t failure);

}  // namespace reliability
