/*
 * Runs a directory drive against real files in a scratch directory and checks both what the drive
 * answers and what the host's file system then holds. The fixture owns the directory, the drive
 * rooted in it and the list that gathers the drive's notices. Its helpers either hand back an open
 * file or reduce the outcome to an error, so a test can compare one value. A typical test lays out
 * host files, works on them through DOS paths, closes the handle and reads the host file back. The
 * last test builds its own drive because it removes the root underneath it.
 */
#include "pc/posix/directory_drive.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <vector>

#include "tests/support/io_error_print.h"
#include "scratch.h"
#include "tests/support/host_file.h"
#include "tests/support/scratch_dir.h"

namespace pc::host {
namespace {

using support::read_text;
using support::write_text;
using test::exists;

// The span borrows the text, which must outlive the call it is passed to. A literal's closing NUL
// is left out: "abc" gives 3 bytes.
std::span<const uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The first three are DOS errors about a path or file; not_ready is a device error. Comparing
// whole values keeps a missing file apart from a missing medium.
const IoError access_denied = IoError::dos(DosError::AccessDenied);
const IoError file_not_found = IoError::dos(DosError::FileNotFound);
const IoError path_not_found = IoError::dos(DosError::PathNotFound);
const IoError not_ready = IoError::device_error(DeviceError::NotReady);

// The test framework builds a new fixture object for each test, so notices and files do not carry
// over from one test to the next.
class DirectoryDriveTest : public ::testing::Test {
protected:
    // Gives the host path with the spelling as passed, so a test controls the case of the name on
    // disk.
    std::string at(const std::string& name) const { return dir / name; }

    // A failure is recorded without ending the test, since a function that returns a value cannot
    // use ASSERT. It then returns null, so callers must check the pointer before using it.
    std::unique_ptr<OpenFile> open_ok(const DosPath& path, OpenAccess access) {
        auto opened = drive.open(path, access);
        EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : testing::PrintToString(opened.error()));
        return opened.ok() ? std::move(*opened) : nullptr;
    }

    // Follows the same contract as open_ok: null after a recorded failure.
    std::unique_ptr<OpenFile> create_ok(const DosPath& path, uint8_t attributes = 0) {
        auto created = drive.create(path, attributes);
        EXPECT_TRUE(created.ok()) << (created.ok() ? "" : testing::PrintToString(created.error()));
        return created.ok() ? std::move(*created) : nullptr;
    }

    // An open that succeeds gives nullopt, which differs from an expected error, so the comparison
    // fails without asking a successful result for its error.
    std::optional<IoError> open_error(const DosPath& path, OpenAccess access) {
        auto opened = drive.open(path, access);
        if (opened.ok())
            return std::nullopt;
        return opened.error();
    }

    // A create that wrongly succeeded could already have cut or made a file, which is why callers
    // also check the contents on the host.
    std::optional<IoError> create_error(const DosPath& path) {
        auto created = drive.create(path, 0);
        if (created.ok())
            return std::nullopt;
        return created.error();
    }

    // The order of these three members matters: the drive's initializer uses dir, and its callback
    // appends to notices. Destruction runs in reverse, so the drive goes before both.
    support::ScratchDir dir;
    std::vector<std::string> notices;
    posix::DirectoryDrive drive{dir.path(), {}, [this](const std::string& text) { notices.push_back(text); }};
};

TEST_F(DirectoryDriveTest, NamesMatchTheHostSpellingCaseInsensitively) {
    std::filesystem::create_directory(at("Cards"));
    write_text(at("Cards/data.Fil"), "old");
    auto file = open_ok({"CARDS", "DATA.FIL"}, OpenAccess::Write);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 3u);
    // One byte over "old" must give "Nld"; an open that cut the file would leave just "N".
    EXPECT_EQ(*file->write(0, bytes("N")), 1u);
    EXPECT_TRUE(file->close().ok());
    EXPECT_EQ(read_text(at("Cards/data.Fil")), "Nld");
    // On a host that tells case apart, a name that failed to match could show up as a second file.
    EXPECT_FALSE(exists(at("Cards/DATA.FIL")));
}

TEST_F(DirectoryDriveTest, HostNamesThatAreNo83NamesAreInvisible) {
    // Near misses of DATA.FIL: a four-letter extension, a space in the name, and a leading dot.
    write_text(at("data.file"), "x");
    write_text(at("my data.fil"), "x");
    write_text(at(".data.fil"), "x");
    EXPECT_EQ(open_error({"DATA.FIL"}, OpenAccess::Read), file_not_found);
}

TEST_F(DirectoryDriveTest, ExactSpellingWinsThenLowestName) {
    write_text(at("data.fil"), "lower");
    write_text(at("DATA.FIL"), "exact");
    write_text(at("dAta.fil"), "mixed");
    // Eight zeroed bytes with 5 read into them leave a NUL after the text, which EXPECT_STREQ
    // needs.
    char text[8] = {};
    auto file = open_ok({"DATA.FIL"}, OpenAccess::Read);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file->read(0, std::span(reinterpret_cast<uint8_t*>(text), 5)), 5u);
    EXPECT_STREQ(text, "exact");
    EXPECT_TRUE(file->close().ok());

    // With the exact spelling gone, two candidates remain. They differ first at the second letter,
    // where 'A' (0x41) sorts below 'a' (0x61).
    std::filesystem::remove(at("DATA.FIL"));
    file = open_ok({"DATA.FIL"}, OpenAccess::Read);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file->read(0, std::span(reinterpret_cast<uint8_t*>(text), 5)), 5u);
    EXPECT_STREQ(text, "mixed");  // "dAta.fil" < "data.fil"
    EXPECT_TRUE(file->close().ok());
}

TEST_F(DirectoryDriveTest, CreateMakesAnUpperCaseFileWrittenAtOffsets) {
    auto file = create_ok({"DATA.FIL"});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 0u);
    EXPECT_EQ(*file->write(0, bytes("abc")), 3u);
    EXPECT_EQ(*file->write(1, bytes("XY")), 2u);
    // The file is 3 bytes long here, so writing at offset 6 leaves a gap at 3 to 5 that must read
    // as zeros, and the size becomes 7.
    EXPECT_EQ(*file->write(6, bytes("!")), 1u);
    EXPECT_EQ(file->size(), 7u);
    EXPECT_TRUE(file->close().ok());
    // The explicit length keeps the NULs in the expected string; without it the string would end
    // after "aXY".
    EXPECT_EQ(read_text(at("DATA.FIL")), std::string("aXY\0\0\0!", 7));
}

TEST_F(DirectoryDriveTest, CreateCutsAnExistingFileUnderItsHostName) {
    write_text(at("data.fil"), "old contents");
    auto file = create_ok({"DATA.FIL"});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 0u);
    EXPECT_TRUE(file->close().ok());
    // The old contents are gone but the lower-case name stays: create reuses the matching host
    // file instead of adding DATA.FIL beside it.
    EXPECT_EQ(read_text(at("data.fil")), "");
    EXPECT_FALSE(exists(at("DATA.FIL")));
}

TEST_F(DirectoryDriveTest, OpenLeavesContentsUntilSetSizeCutsOrGrows) {
    write_text(at("DATA.FIL"), "0123456789");
    auto file = open_ok({"DATA.FIL"}, OpenAccess::Write);
    ASSERT_TRUE(file);
    EXPECT_EQ(read_text(at("DATA.FIL")), "0123456789");
    EXPECT_TRUE(file->set_size(4).ok());
    EXPECT_EQ(file->size(), 4u);
    // Read while the handle is still open, so the cut must reach the host before close.
    EXPECT_EQ(read_text(at("DATA.FIL")), "0123");
    // Growing from 4 to 6 must give two zero bytes, not the "45" that was cut off.
    EXPECT_TRUE(file->set_size(6).ok());
    EXPECT_EQ(file->size(), 6u);
    EXPECT_TRUE(file->close().ok());
    EXPECT_EQ(read_text(at("DATA.FIL")), std::string("0123\0\0", 6));
}

TEST_F(DirectoryDriveTest, CloseStampsTheTimeOfAChangedFile) {
    auto file = create_ok({"DATA.FIL"});
    ASSERT_TRUE(file);
    EXPECT_EQ(*file->write(0, bytes("x")), 1u);
    // The time is set back after the write and before the close, so a later time found afterwards
    // must come from close itself.
    const timespec old_times[2] = {{946684800, 0}, {946684800, 0}};  // 1 January 2000
    ASSERT_EQ(utimensat(AT_FDCWD, at("DATA.FIL").c_str(), old_times, 0), 0);
    EXPECT_TRUE(file->close().ok());
    struct stat status;
    ASSERT_EQ(stat(at("DATA.FIL").c_str(), &status), 0);
    EXPECT_GT(status.st_mtim.tv_sec, 946684800);
}

TEST_F(DirectoryDriveTest, ReadOnlyWhenNoWriteBitIsSet) {
    write_text(at("DATA.FIL"), "keep");
    // Root may write to a file of mode 0444, so under root the refusals below cannot come from the
    // host's permission check.
    chmod(at("DATA.FIL").c_str(), 0444);
    EXPECT_EQ(open_error({"DATA.FIL"}, OpenAccess::Write), access_denied);
    EXPECT_EQ(open_error({"DATA.FIL"}, OpenAccess::ReadWrite), access_denied);
    EXPECT_EQ(create_error({"DATA.FIL"}), access_denied);
    auto reader = open_ok({"DATA.FIL"}, OpenAccess::Read);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->close().ok());
    EXPECT_EQ(read_text(at("DATA.FIL")), "keep");
}

TEST_F(DirectoryDriveTest, ANewReadOnlyFileIsWritableThroughItsCreateHandle) {
    auto file = create_ok({"RO.TXT"}, attribute::ReadOnly);
    ASSERT_TRUE(file);
    // The read-only attribute governs later opens; the handle that made the file must still be
    // able to fill it.
    EXPECT_EQ(*file->write(0, bytes("x")), 1u);
    EXPECT_TRUE(file->close().ok());
    EXPECT_EQ(read_text(at("RO.TXT")), "x");
    EXPECT_EQ(open_error({"RO.TXT"}, OpenAccess::Write), access_denied);
}

TEST_F(DirectoryDriveTest, SymlinksAreNeverFollowed) {
    write_text(at("target"), "keep");
    symlink("target", at("DATA.FIL").c_str());
    // A dangling link: creating through it would make the file "nowhere", which is checked for at
    // the end.
    symlink("nowhere", at("NEW.FIL").c_str());
    std::filesystem::create_directory(at("real"));
    symlink("real", at("LINKDIR").c_str());
    for (OpenAccess access : {OpenAccess::Read, OpenAccess::Write, OpenAccess::ReadWrite})
        EXPECT_EQ(open_error({"DATA.FIL"}, access), access_denied);
    EXPECT_EQ(create_error({"DATA.FIL"}), access_denied);
    EXPECT_EQ(create_error({"NEW.FIL"}), access_denied);
    // A link in the directory part is refused as well, with access denied rather than path not
    // found.
    EXPECT_EQ(create_error({"LINKDIR", "DATA.FIL"}), access_denied);
    EXPECT_EQ(drive.check_directory({"LINKDIR"}).error(), access_denied);
    EXPECT_EQ(read_text(at("target")), "keep");
    EXPECT_FALSE(exists(at("nowhere")));
    EXPECT_FALSE(exists(at("real/DATA.FIL")));
}

TEST_F(DirectoryDriveTest, OnlyARegularFileOpensAsAFile) {
    std::filesystem::create_directory(at("DATA.FIL"));
    // A plain open of a FIFO waits for its other end, so a drive that opened it that way would
    // hang the test.
    ASSERT_EQ(mkfifo(at("PIPE.FIL").c_str(), 0666), 0);
    for (const char* name : {"DATA.FIL", "PIPE.FIL"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(open_error({name}, OpenAccess::Write), access_denied);
        EXPECT_EQ(open_error({name}, OpenAccess::Read), access_denied);
        EXPECT_EQ(create_error({name}), access_denied);
    }
    EXPECT_EQ(open_error({}, OpenAccess::Read), access_denied);  // the root
}

// Writing DATA.FIL would write KEEP.TXT too: refused before a byte is
// written or cut, with a notice whose fix leaves KEEP.TXT alone.
TEST_F(DirectoryDriveTest, AFileWithAnotherNameIsNeverWritten) {
    write_text(at("KEEP.TXT"), "keep");
    // Both names now lead to the same file data, and the drive is asked for the lower-case one.
    ASSERT_EQ(link(at("KEEP.TXT").c_str(), at("data.fil").c_str()), 0);
    EXPECT_EQ(open_error({"DATA.FIL"}, OpenAccess::Write), access_denied);
    EXPECT_EQ(open_error({"DATA.FIL"}, OpenAccess::ReadWrite), access_denied);
    EXPECT_EQ(create_error({"DATA.FIL"}), access_denied);
    EXPECT_EQ(read_text(at("KEEP.TXT")), "keep");
    // One notice for each of the three refused calls above.
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0], at("data.fil") + " has 2 names (hard links), so the run would write the files of the other "
                                           "names too: delete this name with rm " + at("data.fil") +
                              ", which leaves the others as they are, and run again");
    // Reading cannot change the data behind the other name, so it is allowed and adds no notice.
    auto reader = open_ok({"DATA.FIL"}, OpenAccess::Read);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->close().ok());
    EXPECT_EQ(notices.size(), 3u);
}

// A file size limit (ulimit -f) refuses a write with EFBIG while the file
// system has room: a failed write, not a full card that would end the fill
// as if the card were ready.
TEST_F(DirectoryDriveTest, AFileSizeLimitIsNoFullMedium) {
    auto file = create_ok({"DATA.FIL"});
    ASSERT_TRUE(file);
    // Runs in the child process of EXPECT_EXIT, so the lowered limit and the ignored signal do not
    // affect the other tests.
    const auto write_past_the_limit = [&file] {
        // By default SIGXFSZ kills the process; ignoring it lets the write return EFBIG.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::vector<uint8_t> blocks(8192, ' ');
        const IoResult<uint32_t> written = file->write(0, blocks);
        // The exit code carries the verdict to the parent. _Exit runs no destructors, so the child
        // does not clean up the scratch directory that the parent still uses.
        std::_Exit(!written.ok() && written.error() == access_denied ? 0 : 1);
    };
    EXPECT_EXIT(write_past_the_limit(), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(file->close().ok());
}

TEST_F(DirectoryDriveTest, MissingFilesAndDirectories) {
    write_text(at("FILE.TXT"), "");
    std::filesystem::create_directory(at("sub"));
    EXPECT_EQ(open_error({"DATA.FIL"}, OpenAccess::Write), file_not_found);
    // An existing directory without the file gives file not found; a directory part that is
    // missing, or is a file, gives path not found.
    EXPECT_EQ(open_error({"SUB", "DATA.FIL"}, OpenAccess::Write), file_not_found);
    EXPECT_EQ(open_error({"NONE", "DATA.FIL"}, OpenAccess::Write), path_not_found);
    EXPECT_EQ(create_error({"NONE", "DATA.FIL"}), path_not_found);
    EXPECT_EQ(create_error({"FILE.TXT", "DATA.FIL"}), path_not_found);
    EXPECT_TRUE(drive.check_directory({}).ok());
    EXPECT_TRUE(drive.check_directory({"SUB"}).ok());
    EXPECT_EQ(drive.check_directory({"NONE"}).error(), path_not_found);
    EXPECT_EQ(drive.check_directory({"FILE.TXT"}).error(), path_not_found);
}

TEST(DirectoryDrive, ARootThatWentAwayIsANotReadyMedium) {
    support::ScratchDir dir;
    const std::string card = dir / "card";
    std::filesystem::create_directory(card);
    write_text(card + "/DATA.FIL", "x");
    posix::DirectoryDrive drive(card);
    auto file = drive.open({"DATA.FIL"}, OpenAccess::Write);
    ASSERT_TRUE(file.ok());
    // Removing the tree unlinks the open file, but its descriptor stays valid on a POSIX host, so
    // the close at the end still succeeds.
    std::filesystem::remove_all(card);
    // With the root gone the answer must be not ready, not a missing file or path, so the caller
    // sees an absent medium.
    EXPECT_EQ(drive.open({"DATA.FIL"}, OpenAccess::Write).error(), not_ready);
    EXPECT_EQ(drive.create({"DATA.FIL"}, 0).error(), not_ready);
    EXPECT_EQ(drive.check_directory({}).error(), not_ready);
    EXPECT_EQ(drive.flush().error(), not_ready);
    EXPECT_TRUE((*file)->close().ok());
}

}  // namespace
}  // namespace pc::host
