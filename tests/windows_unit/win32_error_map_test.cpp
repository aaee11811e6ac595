// The Win32 errors as a run meets them on the Windows face: on a directory
// drive in the temporary directory, where an error can be staged there for
// real, and otherwise as the mapped error answering the request where the
// drive meets it; on a card image, as the mapped status of a sector write.
// Each ends as the failure the user is shown, or as the normal end.

#include "pc/windows/win32_error_map.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hardprep/hardprep.h"
#include "pc/sim/sim_pc.h"
#include "pc/windows/directory_drive.h"
#include "pc/windows/owned_handle.h"
#include "tests/programs/card_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/redirected_run.h"

namespace pc::windows {
namespace {

namespace fs = std::filesystem;
using pc::sim::Fault;
using pc::sim::SimPc;

// A fresh directory in Windows' temporary directory (the Wine prefix's),
// removed with everything in it when the object goes.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> made{0};
        do
            path_ = fs::temp_directory_path() /
                    ("cardprep-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(made++));
        while (!fs::create_directory(path_));
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const char* name) const { return path_ / name; }

private:
    fs::path path_;
};

using support::Ending;
using support::Moment;

// A HARDPREP run with drive E: at `directory`.
Ending run_in(const fs::path& directory, std::vector<Fault> faults = {}, std::string current_directory = "") {
    SimPc pc;
    pc.set_drive('E', std::make_unique<DirectoryDrive>(directory.wstring()), std::move(current_directory));
    pc.plan.faults = std::move(faults);
    return support::redirected_run(pc, hardprep::main);
}

std::string contents(const fs::path& file) { return support::read_text(file.string()); }

// ERROR_FILE_NOT_FOUND opening the file: there is none yet, so it is made.
TEST(Win32Errors, NoDataFileIsMadeEmpty) {
    TempDir card;
    const Ending ending = run_in(card.path());
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(ending.report, "");
    ASSERT_TRUE(fs::is_regular_file(card / "DATA.FIL"));
    EXPECT_EQ(fs::file_size(card / "DATA.FIL"), 0u);
}

// Windows' read-only attribute, and a directory where the file should be:
// the drive refuses them by the attributes it finds, before any Win32 call
// could fail, at the open; the file is left alone.
TEST(Win32Errors, AReadOnlyDataFileIsRefusedAndKept) {
    TempDir card;
    support::write_text((card / "DATA.FIL").string(), "logged");
    ASSERT_TRUE(SetFileAttributesW((card / "DATA.FIL").c_str(), FILE_ATTRIBUTE_READONLY));

    const Ending ending = run_in(card.path());

    EXPECT_EQ(ending.status, 75);
    EXPECT_EQ(ending.report, "Path/File access error");
    EXPECT_EQ(contents(card / "DATA.FIL"), "logged");
    EXPECT_NE(GetFileAttributesW((card / "DATA.FIL").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    ASSERT_TRUE(SetFileAttributesW((card / "DATA.FIL").c_str(), FILE_ATTRIBUTE_NORMAL));
}

TEST(Win32Errors, ADirectoryNamedDataFilIsRefusedAndKept) {
    TempDir card;
    fs::create_directory(card / "DATA.FIL");
    support::write_text((card / "DATA.FIL" / "KEEP.TXT").string(), "kept");

    const Ending ending = run_in(card.path());

    EXPECT_EQ(ending.status, 75);
    EXPECT_EQ(ending.report, "Path/File access error");
    EXPECT_EQ(contents(card / "DATA.FIL" / "KEEP.TXT"), "kept");
}

// ERROR_SHARING_VIOLATION: another program has the file open and shares
// nothing. The card is in use, and the file is left alone.
TEST(Win32Errors, ADataFileHeldOpenElsewhereIsInUse) {
    TempDir card;
    support::write_text((card / "DATA.FIL").string(), "logged");
    OwnedHandle held(CreateFileW((card / "DATA.FIL").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held.valid());

    const Ending ending = run_in(card.path());

    EXPECT_EQ(ending.status, 70);
    EXPECT_EQ(ending.report, "Permission denied");
    held.reset();
    EXPECT_EQ(contents(card / "DATA.FIL"), "logged");
}

// ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND at the drive's directory:
// the card was taken out. Nothing is made anywhere.
TEST(Win32Errors, AMissingDriveDirectoryIsACardNotThere) {
    TempDir parent;
    for (const fs::path& root : {parent / "card", parent / "gone" / "card"}) {
        SCOPED_TRACE(root.string());
        const Ending ending = run_in(root);
        EXPECT_EQ(ending.status, 71);
        EXPECT_EQ(ending.report, "Disk not ready");
        EXPECT_TRUE(fs::is_empty(parent.path()));
    }
}

// ERROR_FILE_NOT_FOUND on the way: the drive's current directory is not there.
TEST(Win32Errors, AMissingCurrentDirectoryIsPathNotFound) {
    TempDir card;
    const Ending ending = run_in(card.path(), {}, "LOGS");
    EXPECT_EQ(ending.status, 76);
    EXPECT_EQ(ending.report, "Path not found");
    EXPECT_TRUE(fs::is_empty(card.path()));
}

struct Win32Case {
    const char* what;
    DWORD error;
    Win32Context context;
    Moment moment;
    const char* report;
    int failure;
};

void PrintTo(const Win32Case& c, std::ostream* out) { *out << c.what; }

Fault answering(const Win32Case& c) { return support::fault_at(c.moment, io_error_from_win32(c.error, c.context)); }

class MappedWin32Error : public ::testing::TestWithParam<Win32Case> {};

TEST_P(MappedWin32Error, EndsAsTheFailureTheUserExpects) {
    const Win32Case& c = GetParam();
    TempDir card;
    if (c.moment != Moment::Create)
        support::write_text((card / "DATA.FIL").string(), "logged");

    const Ending ending = run_in(card.path(), {answering(c)});

    EXPECT_EQ(ending.status, c.failure);
    EXPECT_EQ(ending.report, c.report);
}

using enum Win32Context;
using enum Moment;

INSTANTIATE_TEST_SUITE_P(Errors, MappedWin32Error, ::testing::Values(
    // The device errors of a critical error pass through, wherever they come.
    Win32Case{"a write-protected card", ERROR_WRITE_PROTECT, Write, CutOff, "Permission denied", 70},
    Win32Case{"a card not ready", ERROR_NOT_READY, File, Open, "Disk not ready", 71},
    Win32Case{"a general failure opening", ERROR_GEN_FAILURE, File, Open, "Device I/O error", 57},
    // The card went away.
    Win32Case{"no card in the reader", ERROR_NO_MEDIA_IN_DRIVE, Root, Open, "Disk not ready", 71},
    Win32Case{"the open file's entry gone", ERROR_FILE_NOT_FOUND, Write, Close, "Disk not ready", 71},
    // Another program at the file.
    Win32Case{"a lock elsewhere", ERROR_LOCK_VIOLATION, Write, CutOff, "Permission denied", 70},
    Win32Case{"access denied", ERROR_ACCESS_DENIED, File, Open, "Path/File access error", 75},
    Win32Case{"too many open files", ERROR_TOO_MANY_OPEN_FILES, File, Open, "Too many files", 67},
    // A full disk: no room for the entry at a create; at the flush, data
    // the system took and could not store.
    Win32Case{"a full disk at the create", ERROR_DISK_FULL, File, Create, "Too many files", 67},
    Win32Case{"a full disk at the flush", ERROR_HANDLE_DISK_FULL, Write, Close, "Device fault", 25},
    Win32Case{"an I/O error at the flush", ERROR_IO_DEVICE, Write, Close, "Device fault", 25},
    // A code nobody mapped: refused where a name was looked up, a failure
    // of the medium where a file was written.
    Win32Case{"an unmapped code opening", ERROR_INVALID_FUNCTION, File, Open, "Path/File access error", 75},
    Win32Case{"an unmapped code writing", ERROR_NOT_ENOUGH_MEMORY, Write, CutOff, "Device I/O error", 57}),
    support::CaseName());

// A card image's sector writes answer the mapped status: here the first,
// at the create of DATA.FIL.
struct SectorCase {
    const char* what;
    DWORD error;
    const char* report;
    int failure;
};

void PrintTo(const SectorCase& c, std::ostream* out) { *out << c.what; }

class MappedSectorStatus : public ::testing::TestWithParam<SectorCase> {};

TEST_P(MappedSectorStatus, EndsAsTheFailureTheUserExpects) {
    const SectorCase& c = GetParam();
    SimPc pc;
    sim::SimCard card = pc.insert_card('E', cards::fresh());
    card.faults->fail_next_write(sector_status_from_win32(c.error));

    const Ending ending = support::redirected_run(pc, hardprep::main);

    EXPECT_EQ(ending.status, c.failure);
    EXPECT_EQ(ending.report, c.report);
}

INSTANTIATE_TEST_SUITE_P(Statuses, MappedSectorStatus, ::testing::Values(
    SectorCase{"a write-protected card", ERROR_WRITE_PROTECT, "Permission denied", 70},
    SectorCase{"a card not ready", ERROR_NOT_READY, "Disk not ready", 71},
    SectorCase{"no card in the reader", ERROR_NO_MEDIA_IN_DRIVE, "Disk not ready", 71},
    SectorCase{"a bad sector", ERROR_CRC, "Device fault", 25},
    SectorCase{"the image in use", ERROR_SHARING_VIOLATION, "Device fault", 25}),
    support::CaseName());

}  // namespace
}  // namespace pc::windows
