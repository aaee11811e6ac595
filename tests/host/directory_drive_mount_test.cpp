// Directory drives on mounts: a full file system, a read-only mount, and
// file systems with room past 4 GiB. Mounting needs root; elsewhere these
// tests are skipped.

#include <sys/mount.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/io_error_print.h"
#include "pc/posix/directory_drive.h"
#include "scratch.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/tmpfs_mount.h"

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

TEST(DirectoryDriveMount, AFullFileSystemEndsWritesShort) {
    support::ScratchDir dir;
    auto mount = support::TmpfsMount::mount(dir.path(), "size=64k");
    if (!mount)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    posix::DirectoryDrive drive(dir.path());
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
    EXPECT_EQ((*file)->size(), *first);
    EXPECT_TRUE((*file)->close().ok());
    EXPECT_EQ(read_text(dir / "DATA.FIL").size(), *first);
}

class ReadOnlyMount : public ::testing::Test {
protected:
    void SetUp() override {
        mount_ = support::TmpfsMount::mount(dir_.path(), "size=64k");
        if (!mount_)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        write_text(dir_ / "data.fil", "old");
        if (!mount_->remount_read_only())
            GTEST_SKIP() << "cannot remount read-only";
        drive_ = std::make_unique<posix::DirectoryDrive>(dir_.path());
    }

    support::ScratchDir dir_;
    std::unique_ptr<support::TmpfsMount> mount_;
    std::unique_ptr<posix::DirectoryDrive> drive_;  // on the mount
};

TEST_F(ReadOnlyMount, OpensForWritingAndRefusesTheFirstChange) {
    auto file = drive_->open({"DATA.FIL"}, OpenAccess::Write);
    ASSERT_TRUE(file.ok()) << testing::PrintToString(file.error());
    EXPECT_EQ((*file)->size(), 3u);
    EXPECT_EQ((*file)->set_size(0).error(), write_protected);
    EXPECT_EQ((*file)->write(0, bytes("new")).error(), write_protected);
    EXPECT_TRUE((*file)->close().ok());
    EXPECT_EQ(read_text(dir_ / "data.fil"), "old");
}

TEST_F(ReadOnlyMount, CreateIsWriteProtected) {
    EXPECT_EQ(drive_->create({"DATA.FIL"}, 0).error(), write_protected);
    EXPECT_EQ(drive_->create({"NEW.FIL"}, 0).error(), write_protected);
    EXPECT_EQ(read_text(dir_ / "data.fil"), "old");
}

TEST_F(ReadOnlyMount, ReadingStillWorks) {
    auto file = drive_->open({"DATA.FIL"}, OpenAccess::Read);
    ASSERT_TRUE(file.ok());
    uint8_t text[3] = {};
    EXPECT_EQ(*(*file)->read(0, text), 3u);
    EXPECT_EQ(std::string(text, text + 3), "old");
    EXPECT_TRUE((*file)->close().ok());
}

// A file system with room past 4 GiB, and the last whole block (f_bsize)
// below 4 GiB, where a DOS file on it stops.
struct BigFileSystem {
    const char* name;
    // Shell commands that mount it on "$card", with "$image" for a file they make.
    const char* mount;
    uint32_t stop;
};

void PrintTo(const BigFileSystem& system, std::ostream* out) { *out << system.name; }

const BigFileSystem big_file_systems[] = {
    {"a tmpfs of 4 KiB pages", "mount -t tmpfs -o size=5g tmpfs \"$card\"", 4294963200u},
    {"ext2 of 1 KiB blocks",
     "truncate -s 5G \"$image\" && mkfs.ext2 -q -F -b 1024 \"$image\" && mount -o loop \"$image\" \"$card\"",
     4294966272u},
};

class BigFileSystemMount : public ::testing::TestWithParam<BigFileSystem> {
protected:
    void SetUp() override {
        const std::string variables =
            "card=" + support::shell_quoted(card_) + " image=" + support::shell_quoted(scratch_ / "big.img") + "; ";
        mounted_ = mkdir(card_.c_str(), 0777) == 0 && support::shell(variables + GetParam().mount).status == 0;
        if (!mounted_)
            GTEST_SKIP() << "cannot mount " << GetParam().name << " here";
    }
    void TearDown() override {
        if (mounted_)
            umount2(card_.c_str(), MNT_DETACH);
    }

    support::ScratchDir scratch_;
    const std::string card_ = scratch_ / "card";
    bool mounted_ = false;
};

// The fill's blocks end at that cluster as on a full card; a FAT card's
// repair would cut a file that runs into the cluster past it to 0 bytes. A
// sparse file stands for the gigabytes before.
TEST_P(BigFileSystemMount, AFileStopsAtTheLastWholeClusterBelow4GiB) {
    const uint32_t stop = GetParam().stop;
    posix::DirectoryDrive drive(card_);
    auto file = drive.create({"DATA.FIL"}, 0);
    ASSERT_TRUE(file.ok()) << testing::PrintToString(file.error());
    ASSERT_TRUE((*file)->set_size(stop - 1024).ok());
    const std::vector<uint8_t> block(512, ' ');
    EXPECT_EQ(*(*file)->write(stop - 1024, block), 512u);
    EXPECT_EQ(*(*file)->write(stop - 256, block), 256u);
    EXPECT_EQ(*(*file)->write(stop, block), 0u);
    EXPECT_EQ((*file)->size(), stop);
    EXPECT_TRUE((*file)->close().ok());
    struct stat status {};
    ASSERT_EQ(stat((card_ + "/DATA.FIL").c_str(), &status), 0);
    EXPECT_EQ(static_cast<uint64_t>(status.st_size), stop);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, BigFileSystemMount, ::testing::ValuesIn(big_file_systems), support::CaseName());

}  // namespace
}  // namespace pc::host
