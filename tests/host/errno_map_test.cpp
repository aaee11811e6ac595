// The host's errors as a run meets them on a directory drive: on a real
// tmpfs where one can be staged there, and otherwise as the mapped error
// answering the request where the drive meets it. Each ends as the failure
// the user is shown, or as the normal end of a full card.

#include "pc/posix/errno_map.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hardprep/hardprep.h"
#include "pc/posix/directory_drive.h"
#include "pc/sim/sim_pc.h"
#include "sramprep/sramprep.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/redirected_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tmpfs_mount.h"

namespace pc::host {
namespace {

using pc::sim::Fault;
using pc::sim::SimPc;
using support::Ending;
using support::Moment;

// A redirected run on drive E:, mapped to `directory`.
Ending run_on(const std::string& directory, const ProgramMain& program, std::vector<Fault> faults = {}) {
    SimPc pc;
    pc.set_drive('E', std::make_unique<posix::DirectoryDrive>(directory));
    pc.plan.faults = std::move(faults);
    return support::redirected_run(pc, program);
}

bool exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

// EROFS: an existing file opens and its cut-off is refused; a create is
// refused at once. Either is a write-protected card, not a refusal of the name.
TEST(HostErrors, AReadOnlyMountIsAWriteProtectedCard) {
    for (const bool file_exists : {true, false}) {
        SCOPED_TRACE(file_exists ? "DATA.FIL there" : "no DATA.FIL");
        support::ScratchDir card;
        auto mount = support::TmpfsMount::mount(card.path(), "size=64k");
        if (!mount)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        if (file_exists)
            support::write_text(card / "data.fil", "logged");
        if (!mount->remount_read_only())
            GTEST_SKIP() << "cannot remount read-only";

        const Ending ending = run_on(card.path(), hardprep::main);

        EXPECT_EQ(ending.status, 70);
        EXPECT_EQ(ending.report, "Permission denied");
        if (file_exists)
            EXPECT_EQ(support::read_text(card / "data.fil"), "logged");
        else
            EXPECT_FALSE(exists(card / "DATA.FIL"));
    }
}

// ENOSPC in a write is a short count: the card full, the fill's normal end.
TEST(HostErrors, AFullMountEndsTheFillAsACardFull) {
    support::ScratchDir card;
    auto mount = support::TmpfsMount::mount(card.path(), "size=64k");
    if (!mount)
        GTEST_SKIP() << "cannot mount a tmpfs here";

    const Ending ending = run_on(card.path(), sramprep::main);

    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(ending.report, "");
    const std::string data = support::read_text(card / "DATA.FIL");
    EXPECT_GT(data.size(), 0u);
    EXPECT_EQ(data.find_first_not_of(' '), std::string::npos);
}

// ENOSPC at a create: no room for a directory entry.
TEST(HostErrors, AMountWithoutAFreeInodeHasNoRoomForTheFile) {
    support::ScratchDir card;
    auto mount = support::TmpfsMount::mount(card.path(), "size=64k,nr_inodes=1");
    if (!mount)
        GTEST_SKIP() << "cannot mount a tmpfs here";

    const Ending ending = run_on(card.path(), hardprep::main);

    EXPECT_EQ(ending.status, 67);
    EXPECT_EQ(ending.report, "Too many files");
    EXPECT_FALSE(exists(card / "DATA.FIL"));
}

struct ErrnoCase {
    const char* what;
    int error;
    posix::ErrnoContext context;
    Moment moment;
    const char* report;
    int failure;
};

void PrintTo(const ErrnoCase& c, std::ostream* out) { *out << c.what; }

Fault answering(const ErrnoCase& c) {
    return support::fault_at(c.moment, posix::io_error_from_errno(c.error, c.context));
}

class MappedHostError : public testing::TestWithParam<ErrnoCase> {};

TEST_P(MappedHostError, EndsAsTheFailureTheUserExpects) {
    const ErrnoCase& c = GetParam();
    support::ScratchDir card;
    if (c.moment != Moment::Create)
        support::write_text(card / "data.fil", "logged");

    const Ending ending = run_on(card.path(), hardprep::main, {answering(c)});

    EXPECT_EQ(ending.status, c.failure);
    EXPECT_EQ(ending.report, c.report);
}

using enum posix::ErrnoContext;
using enum Moment;

INSTANTIATE_TEST_SUITE_P(Errors, MappedHostError, testing::Values(
    // An I/O error is a critical error wherever it comes, never a refusal.
    ErrnoCase{"EIO opening", EIO, File, Open, "Device I/O error", 57},
    ErrnoCase{"EIO on the way", EIO, Directory, Open, "Device I/O error", 57},
    ErrnoCase{"EIO writing", EIO, Write, CutOff, "Device fault", 25},
    // Data the host took and could not store: the sync at the close.
    ErrnoCase{"ENOSPC syncing", ENOSPC, Write, Close, "Device fault", 25},
    ErrnoCase{"EDQUOT creating", EDQUOT, File, Create, "Too many files", 67},
    // A medium that went away.
    ErrnoCase{"ENOENT at the root", ENOENT, Root, Open, "Disk not ready", 71},
    ErrnoCase{"ENOENT under an open file", ENOENT, Write, Close, "Disk not ready", 71},
    ErrnoCase{"ENOMEDIUM", ENOMEDIUM, File, Open, "Disk not ready", 71},
    ErrnoCase{"ESTALE", ESTALE, Directory, Open, "Disk not ready", 71},
    ErrnoCase{"ENOTCONN", ENOTCONN, Root, Open, "Disk not ready", 71},
    // Another process at the file.
    ErrnoCase{"EBUSY", EBUSY, File, Open, "Permission denied", 70},
    ErrnoCase{"EAGAIN", EAGAIN, Write, CutOff, "Permission denied", 70},
    ErrnoCase{"EMFILE", EMFILE, File, Open, "Too many files", 67},
    // Names.
    ErrnoCase{"ENOTDIR on the way", ENOTDIR, Directory, Open, "Path not found", 76},
    ErrnoCase{"ENOTDIR at the root", ENOTDIR, Root, Open, "Disk not ready", 71},
    // A symlink met with O_NOFOLLOW: refused, never taken for a missing file.
    ErrnoCase{"ELOOP", ELOOP, File, Open, "Path/File access error", 75},
    // An errno nobody mapped: refused where a name was looked up, a failure
    // of the medium where a file was written.
    ErrnoCase{"EINVAL opening", EINVAL, File, Open, "Path/File access error", 75},
    ErrnoCase{"an errno past every known one", 4095, Directory, Open, "Path/File access error", 75},
    ErrnoCase{"EOVERFLOW writing", EOVERFLOW, Write, CutOff, "Device I/O error", 57}),
    support::CaseName());

}  // namespace
}  // namespace pc::host
