// Directory drives on small tmpfs mounts: a full file system and a
// read-only mount. Mounting needs root; elsewhere these tests are skipped.

#include <gtest/gtest.h>

#include <vector>

#include "io_error_print.h"
#include "pc/posix/directory_drive.h"
#include "scratch.h"
#include "tests/support/host_file.h"
#include "tests/support/tmpfs_mount.h"
#include "tests/support/scratch_dir.h"

namespace pc::host {
namespace {

using support::read_text;
using support::write_text;

// The error expected of every change tried on the read-only mount.
const IoError write_protected = IoError::device_error(DeviceError::WriteProtected);

// A view without a copy: the text must outlive the span, as the string literals here do.
std::span<const uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Writes 256 KiB to a 64 KiB file system. Running out of room is a success with a short count, as
// DOS reports a full disk, so the checks look at the count and not at an error.
TEST(DirectoryDriveMount, AFullFileSystemEndsWritesShort) {
    support::ScratchDir dir;
    auto mount = support::TmpfsMount::mount(dir.path(), "size=64k");
    if (!mount)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    DirectoryDrive drive(dir.path());
    auto file = drive.create({"DATA.FIL"}, 0);
    ASSERT_TRUE(file.ok());
    const std::vector<uint8_t> block(256 * 1024, ' ');
    // Part of the data fits, then the host says ENOSPC: a short count.
    const IoResult<uint32_t> first = (*file)->write(0, block);
    ASSERT_TRUE(first.ok());
    EXPECT_GT(*first, 0u);
    EXPECT_LT(*first, block.size());
    // Nothing fits any more: ENOSPC at the first byte, a count of 0.
    const IoResult<uint32_t> second = (*file)->write(*first, std::span(block).first(512));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, 0u);
    // The failed second write must not have grown the file, neither in the open handle nor, after
    // the close, on the host.
    EXPECT_EQ((*file)->size(), *first);
    EXPECT_TRUE((*file)->close().ok());
    EXPECT_EQ(read_text(dir / "DATA.FIL").size(), *first);
}

// Sets up a tmpfs holding one file and then makes it read-only. The file has to be written before
// the remount, which would refuse it afterwards.
class ReadOnlyMount : public ::testing::Test {
protected:
    void SetUp() override {
        mount_ = support::TmpfsMount::mount(dir_.path(), "size=64k");
        if (!mount_)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        write_text(dir_ / "data.fil", "old");
        if (!mount_->remount_read_only())
            GTEST_SKIP() << "cannot remount read-only";
    }

    // Members are destroyed in reverse order: the drive first, then the mount, and the directory
    // beneath them last.
    support::ScratchDir dir_;
    std::unique_ptr<support::TmpfsMount> mount_;
    // Gets its path before SetUp mounts anything there, so the tests rely on the drive looking at
    // the directory when it is used.
    DirectoryDrive drive_{dir_.path()};
};

// Opening for writing succeeds even here, and the host's lower-case name answers to the DOS name.
// The refusal comes with the first change, be it a cut or a write, and the old text stays.
TEST_F(ReadOnlyMount, OpensForWritingAndRefusesTheFirstChange) {
    auto file = drive_.open({"DATA.FIL"}, OpenAccess::Write);
    ASSERT_TRUE(file.ok()) << testing::PrintToString(file.error());
    EXPECT_EQ((*file)->size(), 3u);
    EXPECT_EQ((*file)->set_size(0).error(), write_protected);
    EXPECT_EQ((*file)->write(0, bytes("new")).error(), write_protected);
    EXPECT_TRUE((*file)->close().ok());
    EXPECT_EQ(read_text(dir_ / "data.fil"), "old");
}

// Covers a name that exists, whose contents must survive the attempt, and one that doesn't.
TEST_F(ReadOnlyMount, CreateIsWriteProtected) {
    EXPECT_EQ(drive_.create({"DATA.FIL"}, 0).error(), write_protected);
    EXPECT_EQ(drive_.create({"NEW.FIL"}, 0).error(), write_protected);
    EXPECT_EQ(read_text(dir_ / "data.fil"), "old");
}

TEST_F(ReadOnlyMount, ReadingStillWorks) {
    auto file = drive_.open({"DATA.FIL"}, OpenAccess::Read);
    ASSERT_TRUE(file.ok());
    uint8_t text[3] = {};
    // The outer star unwraps the result to its byte count, which must be the whole file.
    EXPECT_EQ(*(*file)->read(0, text), 3u);
    EXPECT_EQ(std::string(text, text + 3), "old");
    EXPECT_TRUE((*file)->close().ok());
}

}  // namespace
}  // namespace pc::host
