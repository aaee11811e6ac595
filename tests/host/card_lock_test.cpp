// One run per card: the drive of the run locks its card (an image file, a
// block device, a mounted directory) for as long as it lives, and a card
// whose lock another process holds is in use, refused without a change.

#include <fcntl.h>
#include <sys/file.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/io_error_print.h"
#include "pc/posix/drive_map.h"
#include "pc/posix/file_descriptor.h"
#include "scratch.h"
#include "tests/support/host_file.h"
#include "tests/support/shell.h"
#include "tests/support/tmpfs_mount.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/loop_device.h"
#include "tests/support/card_medium.h"
#include "tests/support/case_name.h"

namespace pc::host {
namespace {

constexpr int E = 4;

using support::Medium;

// Locks `path` as another run would; a descriptor that holds no lock when
// the lock is taken already.
posix::OwnedFd lock_as_another_run(const std::string& path) {
    posix::OwnedFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.valid() && flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        fd.reset();
    return fd;
}

class CardLock : public ::testing::TestWithParam<Medium> {
protected:
    void SetUp() override {
        if (GetParam() == Medium::MountedDirectory) {
            card_ = dir / "card";
            std::filesystem::create_directory(card_);
            if (!(mount_ = support::TmpfsMount::mount(card_, "size=64k")))
                GTEST_SKIP() << "cannot mount a tmpfs here";
            support::write_text(card_ + "/NOTES.TXT", "field notes");
            return;
        }
        if (!test::run("command -v mkfs.fat"))
            GTEST_SKIP() << "dosfstools is needed";
        image_ = dir / "card.img";
        ASSERT_TRUE(test::run("mkfs.fat -C " + support::shell_quoted(image_) + " 1024"));
        card_ = image_;
        if (GetParam() == Medium::BlockDevice) {
            if (!(loop_ = support::LoopDevice::attach(image_)))
                GTEST_SKIP() << "cannot attach a loop device here";
            card_ = loop_->path;
        }
    }

    std::string contents() const { return support::card_contents(card_, GetParam()); }

    DriveMap build() const {
        posix::DriveMapOptions options;
        options.system_directory = "/nonexistent";
        return posix::build_drive_map({"DOSDRIVE_E=" + card_}, E, options);
    }

    support::ScratchDir dir;
    std::string image_;  // empty for a directory
    std::string card_;   // what E: is mapped to
    std::unique_ptr<support::LoopDevice> loop_;
    std::unique_ptr<support::TmpfsMount> mount_;
};

TEST_P(CardLock, ACardThatAnotherRunHoldsIsInUse) {
    const posix::OwnedFd other_run = lock_as_another_run(card_);
    ASSERT_TRUE(other_run.valid());
    const std::string before = contents();
    DriveMap map = build();
    ASSERT_TRUE(map.drives[E]);
    EXPECT_EQ(map.drives[E]->create({"DATA.FIL"}, 0).error(),
              IoError::device_error(DeviceError::GeneralFailure, DosError::SharingViolation));
    ASSERT_EQ(map.notices.size(), 1u);
    EXPECT_EQ(map.notices[0].text,
              "E: " + card_ + " is in use by another program, which holds its lock; let that run end first");
    map = {};
    EXPECT_TRUE(contents() == before) << "the card changed";
}

TEST_P(CardLock, TheDriveHoldsTheLockAsLongAsItLives) {
    DriveMap map = build();
    ASSERT_TRUE(map.drives[E]);
    // The mounted directory is a tmpfs, which is named as no FAT card.
    EXPECT_EQ(map.notices.size(), GetParam() == Medium::MountedDirectory ? 1u : 0u);
    EXPECT_FALSE(lock_as_another_run(card_).valid());
    {
        auto file = map.drives[E]->create({"DATA.FIL"}, 0);
        ASSERT_TRUE(file.ok());
        EXPECT_TRUE((*file)->close().ok());
    }
    EXPECT_FALSE(lock_as_another_run(card_).valid());
    map = {};
    EXPECT_TRUE(lock_as_another_run(card_).valid());
}

INSTANTIATE_TEST_SUITE_P(Media, CardLock,
                         ::testing::Values(Medium::ImageFile, Medium::BlockDevice, Medium::MountedDirectory),
                         support::CaseName());

}  // namespace
}  // namespace pc::host
