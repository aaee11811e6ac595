/*
 * Holds a finished run and the card it left against what is allowed, and reports each difference
 * as a gtest failure. Both checks begin with what must hold after any run, go on to status, size
 * and the state of the volume, and then hand the image to an FsckBatch. The batch notes the card's
 * other files when it is built, keeps each distinct image as a file in a scratch directory, and
 * runs fsck.fat only in check(). So it has to be built from the card that the runs started from,
 * and check() comes after the last add().
 */
#include "tests/reliability/outcome_check.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <regex>
#include <sstream>

#include "pc/tools/check.h"
#include "pc/tools/memory_device.h"
#include "tests/support/host_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace reliability {

namespace {

// These texts are compared with the program's output byte for byte. A number without a case of its
// own is expected as "Unprintable error".
const char* failure_text(uint8_t failure) {
    switch (failure) {
    case 24: return "Device timeout";
    case 25: return "Device fault";
    case 27: return "Out of paper";
    case 53: return "File not found";
    case 57: return "Device I/O error";
    case 61: return "Disk full";
    case 63: return "Bad record number";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 72: return "Disk-media error";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    default: return "Unprintable error";
    }
}

// '#' in the pattern stands for one upper-case hexadecimal digit: "1A2F:0100" fits "####:####",
// "1a2f:0100" does not. The lengths are compared first, which keeps `pattern[i]` in range.
bool matches(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool hex = (text[i] >= '0' && text[i] <= '9') || (text[i] >= 'A' && text[i] <= 'F');
        if (pattern[i] == '#' ? !hex : pattern[i] != text[i])
            return false;
    }
    return true;
}

// An empty list gives an empty pattern, which allows no output at all after the expected part.
std::string reports_pattern(Program program, const std::vector<uint8_t>& failures) {
    std::string pattern;
    for (uint8_t failure : failures)
        pattern += report_pattern(program, failure);
    return pattern;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

// `image` at `path`, with holes where it holds whole blocks of zeros.
void write_sparse(const std::string& path, const std::vector<uint8_t>& image) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    constexpr size_t block = 4096;
    static const std::array<uint8_t, block> zeros{};
    // Setting the full length first makes each skipped block read as zeros, and keeps the size
    // right even when the image ends in zeros.
    bool written = ::ftruncate(fd, static_cast<off_t>(image.size())) == 0;
    for (size_t at = 0; written && at < image.size(); at += block) {
        // The last block may be shorter: 10000 bytes go as 4096, 4096 and 1808.
        const size_t size = std::min(block, image.size() - at);
        if (std::memcmp(image.data() + at, zeros.data(), size) == 0)
            continue;
        written = ::pwrite(fd, image.data() + at, size, static_cast<off_t>(at)) == static_cast<ssize_t>(size);
    }
    ::close(fd);
    EXPECT_TRUE(written) << path;
}

// Failures recorded so far in the running test.
int recorded_parts() {
    // current_test_info() is null outside a running test, so the checks below can be called only
    // from within one.
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

}  // namespace

// The address is left open as '#'. For failure 61 SRAMPREP's line begins "Disk full in line No
// line number in module", HARDPREP's "Disk full in module".
std::string report_pattern(Program program, uint8_t failure) {
    std::string line = "\r\n" + std::string(failure_text(failure)) + " in ";
    if (program == Program::Sramprep)
        line += "line No line number in ";
    return line + "module " + program_name(program) + " at address ####:####\r\n";
}

namespace {

// What every run leaves, whatever its end: no handle open, the vectors put
// back, nothing of the card changed but DATA.FIL and the free space, and
// every other file as it was.
void expect_nothing_else_touched(const CardRun& run, const SweepCard& card, pc::tools::MemoryDevice& after,
                                 const FsckBatch& fsck) {
    EXPECT_EQ(run.open_handles, 0);
    EXPECT_TRUE(run.put_back);
    // This compares the raw images, the next line the files as read through the file system
    // against those the batch noted before the first run.
    EXPECT_EQ(support::changes_not_ours(card.image, run.image), std::vector<std::string>{});
    EXPECT_EQ(support::files_not_ours(after), fsck.files_before());
}

}  // namespace

bool expect_outcome(const Outcome& expected, const CardRun& run, Program program, const SweepCard& card,
                    const std::string& context, FsckBatch& fsck) {
    // The expectations below do not stop at the first failure. Comparing this count at the end
    // tells whether any of them, those in helpers included, added one.
    const int parts_before = recorded_parts();
    SCOPED_TRACE(context);
    EXPECT_EQ(run.status, expected.status);
    pc::tools::MemoryDevice after(run.image);
    expect_nothing_else_touched(run, card, after, fsck);

    const bool output_prefix = run.output.compare(0, expected.output.size(), expected.output) == 0;
    // Cut only when the prefix matched; a shorter output fails that test, so `substr` never starts
    // past its end.
    const std::string rest = output_prefix ? run.output.substr(expected.output.size()) : run.output;
    const bool output_allowed =
        output_prefix && std::any_of(expected.reports.begin(), expected.reports.end(), [&](const auto& reports) {
            // The whole rest has to fit one of the allowed endings, so stray output after a report
            // fails as well.
            return matches(rest, reports_pattern(program, reports));
        });
    EXPECT_TRUE(output_allowed) << "output: " << ::testing::PrintToString(run.output)
                                << "\nexpected first: " << ::testing::PrintToString(expected.output);

    if (expected.data_file_size) {
        EXPECT_EQ(support::data_file_size(after), expected.data_file_size);
    }

    const std::vector<std::string> problems = pc::tools::check_volume(after);
    if (expected.clean_volume) {
        EXPECT_TRUE(problems.empty()) << joined(problems);
    } else {
        // Also passes when there are no problems: an outcome that is not surely clean may still
        // turn out so.
        EXPECT_TRUE(std::all_of(problems.begin(), problems.end(), support::left_by_a_cut)) << joined(problems);
    }
    // The verdict follows what check_volume found, not what was expected, so fsck.fat must agree
    // with it both ways: silent where it found nothing, complaining where it found something.
    fsck.add(run.image, problems.empty() ? FsckVerdict::Clean : FsckVerdict::Repairable, context);

    return recorded_parts() == parts_before;
}

bool expect_sound_card(const CardRun& run, std::optional<uint32_t> full_size, const SweepCard& card,
                       const std::string& context, FsckBatch& fsck) {
    const int parts_before = recorded_parts();
    SCOPED_TRACE(context);
    EXPECT_TRUE(run.status.has_value());
    pc::tools::MemoryDevice after(run.image);
    expect_nothing_else_touched(run, card, after, fsck);

    // The whole problem text has to fit, so "17 lost clusters" passes and anything longer does
    // not.
    static const std::regex lost(R"(^[0-9]+ lost clusters$)");
    const std::vector<std::string> problems = pc::tools::check_volume(after);
    EXPECT_TRUE(std::all_of(problems.begin(), problems.end(),
                            [](const std::string& problem) { return std::regex_match(problem, lost); }))
        << joined(problems);
    // A run that reports success gets no allowance: no lost clusters, and the file as large as
    // without a fault.
    if (run.status == 0) {
        EXPECT_TRUE(problems.empty()) << joined(problems);
        EXPECT_EQ(support::data_file_size(after), full_size);
    }
    fsck.add(run.image, FsckVerdict::LostClustersAtWorst, context);
    return recorded_parts() == parts_before;
}

FsckBatch::FsckBatch(const SweepCard& card) {
    pc::tools::MemoryDevice before(card.image);
    files_before_ = support::files_not_ours(before);
}

void FsckBatch::add(const std::vector<uint8_t>& image, FsckVerdict verdict, const std::string& context) {
    const size_t hash = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    // An image seen before is dropped with its verdict and context, so a complaint names the first
    // run that left it.
    if (std::find(hashes_.begin(), hashes_.end(), hash) != hashes_.end())
        return;
    hashes_.push_back(hash);
    // The number in the name is the entry's index in `kept_`, as it is pushed right after.
    const std::string path = scratch_ / ("card" + std::to_string(kept_.size()) + ".img");
    write_sparse(path, image);
    kept_.push_back(Kept{path, verdict, context});
}

// One script covers all kept cards and prints a line, led by the card's index, only where
// something is wrong. No output means that all is well.
size_t FsckBatch::check() {
    if (!support::have_tool("fsck.fat")) {
        ADD_FAILURE() << "fsck.fat (dosfstools) is needed";
        return 0;
    }
    std::string script;
    for (size_t i = 0; i < kept_.size(); ++i) {
        const std::string quoted = support::shell_quoted(kept_[i].path);
        const std::string index = std::to_string(i);
        switch (kept_[i].verdict) {
        case FsckVerdict::Clean:
            script += "fsck.fat -n " + quoted + " >/dev/null 2>&1 || echo " + index + " complains\n";
            break;
        case FsckVerdict::Repairable:
            // Turned round from the case above: here an exit status of 0 is the failure, as there
            // should be something to find.
            script += "fsck.fat -n " + quoted + " >/dev/null 2>&1 && echo " + index + " sees nothing\n";
            // The status of the repair itself is ignored, since fsck.fat does not exit with 0
            // after correcting errors; the second `-n` decides. The repair changes the file in
            // place, and the loop at the end reads it again.
            script += "fsck.fat -a " + quoted + " >/dev/null 2>&1; fsck.fat -n " + quoted +
                      " >/dev/null 2>&1 || echo " + index + " not repaired\n";
            break;
        // Goes by the printed lines, since lost clusters alone already make the exit status
        // non-zero. sed puts the index before each line that grep lets through.
        case FsckVerdict::LostClustersAtWorst:
            // Every line but the banner, the lost clusters and the summary.
            script += "fsck.fat -n " + quoted + " 2>&1 | grep -Ev " +
                      support::shell_quoted("^(fsck\\.fat [0-9]|Reclaimed [0-9]+ unused clusters|"
                                            "Leaving filesystem unchanged\\.$|$|.*: [0-9]+ files, )") +
                      " | sed " + support::shell_quoted("s/^/" + index + " finds: /") + "\n";
            break;
        }
    }
    const support::ShellResult checked = support::shell(script);
    std::istringstream lines(checked.output);
    for (std::string line; std::getline(lines, line);) {
        // stoul stops at the first character that is not a digit, so "12 not repaired" gives 12.
        // Each line the script prints must therefore begin with an index.
        const size_t index = std::stoul(line);
        ADD_FAILURE() << "fsck.fat: card " << line << "; " << kept_[index].context;
    }
    for (const Kept& kept : kept_) {
        if (kept.verdict != FsckVerdict::Repairable)
            continue;
        // A repair may turn lost chains into new files, so these are taken out before the
        // comparison; the files that were there before the run must have come through unchanged.
        pc::tools::MemoryDevice repaired(support::read_bytes(kept.path));
        EXPECT_EQ(support::without_salvaged_chains(support::files_not_ours(repaired)), files_before_)
            << "after fsck.fat -a; " << kept.context;
    }
    return kept_.size();
}

}  // namespace reliability
