// The fault sweep: each program on small cards, with a fault of each kind
// at each request (or sector write, or data write) of a run, one fault per
// run. Every run must end as the rules of the failures give for that fault
// and leave the card as every run must (outcome_check.h).

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <functional>

#include "pc/tools/memory_device.h"
#include "tests/reliability/card_run.h"
#include "tests/reliability/fault_oracle.h"
#include "tests/reliability/outcome_check.h"
#include "tests/reliability/sweep_cards.h"
#include "tests/support/case_name.h"

namespace reliability {
namespace {

using pc::DeviceError;
using pc::DosError;
using pc::IoError;
using pc::SectorStatus;
using pc::sim::Fault;

// One faulted run to make and what the oracle expects of it. The label names only the place of the
// fault; the test puts program, card, version and kind before it.
struct Trial {
    std::string label;
    Faults faults;
    Outcome expected;
};

using TrialMaker = std::function<std::vector<Trial>(const Oracle&, pc::DosVersion)>;

// A row of the sweep. `trials` is called once for each card and version, with an oracle built from
// the clean run of that same card, because the number of places where a fault can fall differs
// from card to card.
struct Kind {
    const char* name;
    TrialMaker trials;
    std::vector<pc::DosVersion> versions{{6, 22}};
    bool on_the_straddling_card = false;
    bool for_hardprep = true;  // HARDPREP writes no data, so no write of it can be short
};

// The oracle's steps come from the clean run, and step k is `steps()[k - 1]`, as requests count
// from 1. The same k and error go to the fault plan and to the oracle, so that both speak of the
// same request.
TrialMaker once_at_each_request(IoError error) {
    // `error` is captured by value: the lambda lives on in `kinds` long after this call has
    // returned, and a reference would dangle.
    return [error](const Oracle& oracle, pc::DosVersion version) {
        std::vector<Trial> trials;
        // One trial more than there are steps: after a clean run of 40 steps, k goes up to 41, and
        // the last fault lies behind the final request. The bound in the label below keeps
        // `steps()[k - 1]` from being read for that extra k.
        for (size_t k = 1; k <= oracle.steps().size() + 1; ++k) {
            Faults faults;
            faults.version = version;
            faults.requests = {Fault::at(0, static_cast<int>(k), error)};
            const std::string where =
                k <= oracle.steps().size() ? step_name(oracle.steps()[k - 1].step) : "after the end";
            trials.push_back(
                {"request " + std::to_string(k) + " (" + where + ")", faults, oracle.once_at_request(k, error)});
        }
        return trials;
    };
}

// Here k counts only the requests that concern the card's drive, hence `disk_requests()` as the
// bound and not `steps().size()`. An index from one count means another request in the other.
std::vector<Trial> card_removed_at_each_request(const Oracle& oracle, pc::DosVersion version) {
    std::vector<Trial> trials;
    for (size_t k = 1; k <= oracle.disk_requests() + 1; ++k) {
        Faults faults;
        faults.version = version;
        faults.requests = {Fault::card_removed(static_cast<int>(k))};
        trials.push_back({"disk request " + std::to_string(k), faults, oracle.card_removed_at_request(k)});
    }
    return trials;
}

// The fault sits in the medium, below the requests, and n counts single sector writes. The status
// decides how it goes on: an error strikes that one write, while a card pulled out or
// write-protected stays so for the rest of the run.
TrialMaker at_each_sector_write(SectorStatus fault) {
    return [fault](const Oracle& oracle, pc::DosVersion version) {
        std::vector<Trial> trials;
        for (size_t n = 1; n <= oracle.sector_writes() + 1; ++n) {
            Faults faults;
            faults.version = version;
            faults.medium.fail_write_number = n;
            faults.medium.fail_with = fault;
            trials.push_back({"sector write " + std::to_string(n), faults, oracle.at_sector_write(n, fault)});
        }
        return trials;
    };
}

// Each data write is cut to nothing, to a single byte and to one byte less than a 512-byte sector.
// With 4 data writes in the clean run, j goes up to 5, which makes 15 trials.
std::vector<Trial> short_at_each_data_write(const Oracle& oracle, pc::DosVersion version) {
    std::vector<Trial> trials;
    for (int j = 1; j <= oracle.data_writes() + 1; ++j) {
        for (const uint32_t kept : {0u, 1u, 511u}) {
            Faults faults;
            faults.version = version;
            faults.short_write = ShortWritePlan{j, kept, 0};
            trials.push_back({"data write " + std::to_string(j) + " keeps " + std::to_string(kept), faults,
                              oracle.short_write(j, kept)});
        }
    }
    return trials;
}

const pc::DosVersion dos2{2, 11};
const pc::DosVersion dos3{3, 30};
const pc::DosVersion dos6{6, 22};

// The fields after the trials go by position: versions, straddling card, HARDPREP. A row that
// names no versions runs on 6.22 alone, and ShortWrite spells out its first `false` only to reach
// the last field. The test parameters hold pointers to these rows, so the array has to stay in
// place for as long as the tests run.
const Kind kinds[] = {
    {"CardRemoved", card_removed_at_each_request, {dos6}, true},
    {"NotReady", once_at_each_request(IoError::device_error(DeviceError::NotReady))},
    {"WriteProtected", once_at_each_request(IoError::device_error(DeviceError::WriteProtected)), {dos6, dos2}},
    {"WriteFault", once_at_each_request(IoError::device_error(DeviceError::WriteFault))},
    {"MediaError", at_each_sector_write(SectorStatus::Error), {dos6}, true},
    {"CardPulledOut", at_each_sector_write(SectorStatus::NotReady), {dos6}, true},
    {"WriteProtectionSlidOn", at_each_sector_write(SectorStatus::WriteProtected), {dos6}, true},
    {"ShortWrite", short_at_each_data_write, {dos6}, false, false},
    {"AccessDenied", once_at_each_request(IoError::dos(DosError::AccessDenied)), {dos6, dos2}},
    {"NoRoomForAnEntry", once_at_each_request(IoError::dos(DosError::AccessDenied, DosError::CannotMakeDirectoryEntry)),
     {dos3, dos2}},
    {"FileNotFound", once_at_each_request(IoError::dos(DosError::FileNotFound))},
    {"PathNotFound", once_at_each_request(IoError::dos(DosError::PathNotFound))},
    {"TooManyOpenFiles", once_at_each_request(IoError::dos(DosError::TooManyOpenFiles))},
    {"SharingViolation", once_at_each_request(IoError::dos(DosError::AccessDenied, DosError::SharingViolation)),
     {dos6, dos2}},
    {"LockViolation", once_at_each_request(IoError::dos(DosError::AccessDenied, DosError::LockViolation))},
    {"CriticalSharingViolation",
     once_at_each_request(IoError::device_error(DeviceError::GeneralFailure, DosError::SharingViolation))},
};

// `kind` points into `kinds` and owns nothing.
struct SweepParam {
    Program program;
    const Kind* kind;
};

// gtest finds this by argument-dependent lookup and uses it to show the parameter, so it has to
// stay in the namespace of SweepParam.
void PrintTo(const SweepParam& param, std::ostream* out) {
    *out << program_name(param.program) << " " << param.kind->name;
}

const char* fat_name(pc::fat::FatType type) {
    switch (type) {
    case pc::fat::FatType::Fat12: return "FAT12";
    case pc::fat::FatType::Fat16: return "FAT16";
    case pc::fat::FatType::Fat32: return "FAT32";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so that a
    // compiler can warn when a new type is not handled.
    return "FAT";
}

std::string version_text(pc::DosVersion version) {
    return "DOS " + std::to_string(version.major) + "." + std::to_string(version.minor);
}

// Read from the card as it was laid out and not from a run, since the oracle needs the size of the
// file that the program finds when it starts.
std::optional<uint32_t> old_data_file_size(const SweepCard& card) {
    pc::tools::MemoryDevice medium(card.image);
    return support::data_file_size(medium);
}

class FaultSweep : public ::testing::TestWithParam<SweepParam> {};

// For each card and version, a run without faults gives the oracle its steps, the kind turns these
// into trials, and each trial is run and held against its expected outcome. The images of all
// versions of a card go into one fsck batch.
TEST_P(FaultSweep, EveryRunEndsAsTheFailureRulesSayAndLosesNothingThatIsNotOurs) {
    const Program program = GetParam().program;
    const Kind& kind = *GetParam().kind;
    std::vector<SweepCard> cards = small_cards();
    if (kind.on_the_straddling_card)
        cards.push_back(card_with_a_chain_across_fat_sectors());

    size_t runs = 0;
    size_t failed = 0;
    size_t checked_by_fsck = 0;
    for (const SweepCard& card : cards) {
        // Made anew for each card, because it remembers that card's other files, and outside the
        // version loop, so that an image that two versions both leave is checked once.
        FsckBatch fsck(card);
        for (const pc::DosVersion version : kind.versions) {
            Faults none;
            none.version = version;
            const CardRun clean = run_on_card(program, card.image, none);
            // Each expected outcome is derived from this run, so there is nothing to compare with
            // if it fails by itself.
            ASSERT_EQ(clean.status, 0) << card.name;
            // The oracle keeps a reference to `clean`, which therefore has to be a named object
            // that outlives it.
            const Oracle oracle(program, version, clean, old_data_file_size(card));
            for (const Trial& trial : kind.trials(oracle, version)) {
                // Each trial starts again from the untouched `card.image`, so no fault meets the
                // damage of an earlier one.
                const CardRun run = run_on_card(program, card.image, trial.faults);
                ++runs;
                const std::string context = std::string(program_name(program)) + ", " + card.name + ", " +
                                            version_text(version) + ", " + kind.name + " at " + trial.label;
                // `failed` goes up only when the check returned false. The fifth failing run ends
                // the whole test at once, before the fsck of this card and the summary line, so
                // that one broken rule does not flood the log.
                if (!expect_outcome(trial.expected, run, program, card, context, fsck) && ++failed >= 5)
                    FAIL() << "giving up after " << failed << " failing runs";
            }
        }
        // Only now are the kept images checked, all in one go, as starting a shell for each run
        // would be slow.
        checked_by_fsck += fsck.check();
    }
    std::printf("[ sweep    ] %s %s: %zu runs, %zu failed, %zu distinct cards through fsck.fat\n",
                program_name(program), kind.name, runs, failed, checked_by_fsck);
    RecordProperty("runs", static_cast<int>(runs));
}

// SRAMPREP gets all 16 kinds and HARDPREP all but ShortWrite, which makes 31 parameters.
std::vector<SweepParam> all_params() {
    std::vector<SweepParam> params;
    for (const Program program : {Program::Sramprep, Program::Hardprep})
        for (const Kind& kind : kinds)
            if (program == Program::Sramprep || kind.for_hardprep)
                params.push_back({program, &kind});
    return params;
}

// gtest allows only letters, digits and underscores in a parameter's name and wants each name once
// per suite, so this has no space between its parts, unlike PrintTo.
std::string name_of(const SweepParam& param) {
    return std::string(param.program == Program::Sramprep ? "Sramprep" : "Hardprep") + param.kind->name;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultSweep, ::testing::ValuesIn(all_params()), support::CaseName());

// One media error (an EIO) at each read of the card, or at each of its
// sector writes, on FAT12, FAT16 and FAT32 cards with and without an old
// DATA.FIL, the writes gathered as a host gathers them. Whatever failure the run ends with, the card keeps every file
// that is not ours and is clean, or has clusters that nothing claims at
// worst: no data is written after a failed write of the FAT or a
// directory, and the end of the run writes what that left once more, so
// no FAT copies differ, no entry outgrows its chain and no free count is
// wrong.
struct MediaErrorParam {
    Program program;
    pc::fat::FatType type;
    bool with_data_file;
    // Chooses what the fault's number counts: reads of the card, or its sector writes.
    bool at_reads;
};

void PrintTo(const MediaErrorParam& param, std::ostream* out) {
    *out << program_name(param.program) << " " << fat_name(param.type) << (param.with_data_file ? " DATA.FIL" : "")
         << (param.at_reads ? " reads" : " writes");
}

std::string name_of(const MediaErrorParam& param) {
    return std::string(param.program == Program::Sramprep ? "Sramprep" : "Hardprep") + fat_name(param.type) +
           (param.with_data_file ? "DataFile" : "") + (param.at_reads ? "Reads" : "Writes");
}

class OneMediaError : public ::testing::TestWithParam<MediaErrorParam> {
protected:
    // A FAT32 card's images (33 MiB) stay in the heap from run to run
    // instead of each being mapped, faulted in and unmapped: the FAT32
    // sweeps take 9 s instead of 36.
    static void SetUpTestSuite() {
        mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
        // Free memory at the top of the heap goes back to the system only beyond 1 GiB. mallopt
        // acts on the whole process, so suites that run later keep both settings.
        mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    }
};

// No oracle here: the clean run only tells how many reads or sector writes there are, and each of
// them fails once in a run of its own. What the card must look like is the same for each position.
TEST_P(OneMediaError, LeavesTheCardCleanOrWithLostClustersAtWorst) {
    const MediaErrorParam& param = GetParam();
    // The second card is the one with an old DATA.FIL. It is copied out, as the vector is a
    // temporary that is gone after this line.
    const SweepCard card = small_fill_cards(param.type)[param.with_data_file ? 1 : 0];
    FsckBatch fsck(card);
    Faults none;
    // Set for the clean run too, and `faults` below starts as a copy of `none`. Gathering changes
    // which writes reach the card, so the counted positions fit only runs made the same way.
    none.writes_gathered = true;
    const CardRun clean = run_on_card(param.program, card.image, none);
    ASSERT_EQ(clean.status, 0) << card.name;
    pc::tools::MemoryDevice filled(clean.image);
    // The size that the file has after a run without a fault; a faulted run that still ends with 0
    // must reach it too.
    const std::optional<uint32_t> full_size = support::data_file_size(filled);
    // No extra position past the end, unlike the sweep above: with 120 reads, n goes from 1 to
    // 120.
    const uint64_t positions = param.at_reads ? clean.reads : clean.write_requests.size();

    size_t failed = 0;
    for (uint64_t n = 1; n <= positions; ++n) {
        Faults faults = none;
        if (param.at_reads) {
            faults.medium.fail_read_number = n;
        } else {
            faults.medium.fail_write_number = n;
            faults.medium.fail_with = SectorStatus::Error;
        }
        const CardRun run = run_on_card(param.program, card.image, faults);
        const std::string context = std::string(program_name(param.program)) + ", " + card.name + ", EIO at " +
                                    (param.at_reads ? "read " : "sector write ") + std::to_string(n) + " of " +
                                    std::to_string(positions) + ", exit status " +
                                    std::to_string(run.status.value_or(0));
        if (!expect_sound_card(run, full_size, card, context, fsck) && ++failed >= 5)
            FAIL() << "giving up after " << failed << " failing runs";
    }
    const size_t checked_by_fsck = fsck.check();
    std::printf("[ sweep    ] %s, %s, an EIO at each %s: %zu runs, %zu failed, %zu distinct cards through fsck.fat\n",
                program_name(param.program), card.name.c_str(), param.at_reads ? "read" : "sector write",
                static_cast<size_t>(positions), failed, checked_by_fsck);
    RecordProperty("runs", static_cast<int>(positions));
}

// 2 programs, 3 FAT types, with and without DATA.FIL, reads and writes: 24 parameters.
std::vector<MediaErrorParam> media_error_params() {
    std::vector<MediaErrorParam> params;
    for (const Program program : {Program::Sramprep, Program::Hardprep})
        for (const pc::fat::FatType type : {pc::fat::FatType::Fat12, pc::fat::FatType::Fat16, pc::fat::FatType::Fat32})
            for (const bool with_data_file : {false, true})
                for (const bool at_reads : {false, true})
                    params.push_back({program, type, with_data_file, at_reads});
    return params;
}

INSTANTIATE_TEST_SUITE_P(Fat, OneMediaError, ::testing::ValuesIn(media_error_params()), support::CaseName());

}  // namespace
}  // namespace reliability
