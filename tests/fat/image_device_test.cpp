// The host's image device: whole sectors at an offset into a file, the
// file's odd tail, and a file that may only be read.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "card_fixture.h"
#include "image_tools.h"
#include "pc/posix/card_file.h"
#include "tests/support/host_file.h"
#include "tests/support/scratch_dir.h"

namespace pc::fat::testing {
namespace {

std::vector<uint8_t> sector_of(uint8_t fill) { return std::vector<uint8_t>(512, fill); }

// The offset takes 1024 of the 4096 bytes, which leaves 3072 / 512 = 6 sectors, numbered 0 to 5.
TEST(ImageDevice, SectorsAreReadAndWrittenFromTheOffsetOn) {
    support::ScratchDir dir;
    const std::string path = dir / "image.bin";
    std::vector<uint8_t> bytes = pattern(4096);
    support::write_bytes(path, bytes);
    posix::ImageOpening opening = posix::open_image(path, 1024);
    ASSERT_TRUE(opening.device) << opening.error;
    SectorDevice& device = *opening.device;
    EXPECT_EQ(device.sector_count(), 6u);
    EXPECT_FALSE(device.read_only());

    std::vector<uint8_t> two(1024);
    // Sector 1 starts at byte 1024 + 512 = 1536, and the 1024-byte buffer asks for two sectors, so
    // the read ends at 2560.
    ASSERT_EQ(device.read(1, two), SectorStatus::Ok);
    EXPECT_EQ(two, std::vector<uint8_t>(bytes.begin() + 1536, bytes.begin() + 2560));
    ASSERT_EQ(device.write(5, sector_of(0xEE)), SectorStatus::Ok);
    ASSERT_EQ(device.sync(), SectorStatus::Ok);
    EXPECT_EQ(device.write(6, sector_of(0)), SectorStatus::Error);
    // Sector 5 exists, but the buffer also wants sector 6: a read that runs over the end is an
    // error, not a short read.
    EXPECT_EQ(device.read(5, two), SectorStatus::Error);
    opening.device.reset();
    // Only the last sector may differ, bytes 3584 to 4095; the refused write must have left no
    // trace.
    std::fill(bytes.begin() + 1024 + 5 * 512, bytes.end(), 0xEE);
    EXPECT_EQ(support::read_bytes(path), bytes);
}

// A partition's device: its length bounds it, and so does the file's end.
TEST(ImageDevice, ALengthBoundsTheDeviceWithinTheFile) {
    support::ScratchDir dir;
    const std::string path = dir / "image.bin";
    const std::vector<uint8_t> bytes = pattern(8192);
    support::write_bytes(path, bytes);
    // From offset 1024 the file has 7168 bytes left: a length of 2048 gives 4 sectors, 7168 gives
    // all 14, and 1 MiB is cut down to the same 14.
    const struct {
        uint64_t length;
        uint64_t sectors;
    } cases[] = {{2048, 4}, {8192 - 1024, 14}, {1u << 20, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        posix::ImageOpening opening = posix::open_image(path, 1024, c.length);
        ASSERT_TRUE(opening.device) << opening.error;
        EXPECT_EQ(opening.device->sector_count(), c.sectors);
        // The first sector past the end. For the length of 2048 it lies at byte 3072, which the
        // file does have, so there the length alone must stop the write.
        EXPECT_EQ(opening.device->write(c.sectors, sector_of(0xEE)), SectorStatus::Error);
        std::vector<uint8_t> sector(512);
        EXPECT_EQ(opening.device->read(c.sectors, sector), SectorStatus::Error);
        ASSERT_EQ(opening.device->sync(), SectorStatus::Ok);
    }
    EXPECT_EQ(support::read_bytes(path), bytes);
}

TEST(ImageDevice, APartialLastSectorReadsAsZerosAndNeverGrowsTheFile) {
    support::ScratchDir dir;
    const std::string path = dir / "odd.bin";
    support::write_bytes(path, std::vector<uint8_t>(512 + 100, 0x11));
    posix::ImageOpening opening = posix::open_image(path);
    ASSERT_TRUE(opening.device);
    // 612 bytes count as two sectors; the second has 100 bytes in the file, and the read supplies
    // zeros for the other 412.
    EXPECT_EQ(opening.device->sector_count(), 2u);
    std::vector<uint8_t> last(512);
    ASSERT_EQ(opening.device->read(1, last), SectorStatus::Ok);
    std::vector<uint8_t> expected(512, 0);
    std::fill_n(expected.begin(), 100, 0x11);
    EXPECT_EQ(last, expected);
    // The write takes 512 bytes and reports Ok, but the file stays at 612 bytes, so just the first
    // 100 land.
    ASSERT_EQ(opening.device->write(1, sector_of(0x22)), SectorStatus::Ok);
    opening.device.reset();
    const std::vector<uint8_t> after = support::read_bytes(path);
    ASSERT_EQ(after.size(), 612u);
    EXPECT_EQ(after[611], 0x22);
}

TEST(ImageDevice, WhatCannotBeOpenedGivesItsErrno) {
    support::ScratchDir dir;
    EXPECT_EQ(posix::open_image(dir / "missing.img").error, ENOENT);
    const posix::ImageOpening directory = posix::open_image(dir / "");
    EXPECT_FALSE(directory.device);
    EXPECT_EQ(directory.error, EISDIR);
}

// As root only the immutable attribute keeps a file from being opened for writing.
class UnwritableFile {
public:
    // The file must exist already. Mode bits do not stop root, hence the two ways; if the chosen
    // one fails, made_ is false and the test has to skip.
    explicit UnwritableFile(std::string path) : path_(std::move(path)) {
        if (::geteuid() != 0)
            made_ = ::chmod(path_.c_str(), 0444) == 0;
        else
            made_ = immutable_ = support::shell("chattr +i " + support::shell_quoted(path_)).status == 0;
    }
    // An immutable file cannot be deleted, so the attribute must come off first. Declare the
    // object after its ScratchDir, because locals are destroyed in reverse order.
    ~UnwritableFile() {
        if (immutable_)
            support::shell("chattr -i " + support::shell_quoted(path_));
    }
    bool made() const { return made_; }

private:
    std::string path_;
    bool made_ = false;
    bool immutable_ = false;
};

TEST(ImageDevice, AFileThatMayOnlyBeReadIsAWriteProtectedMedium) {
    support::ScratchDir dir;
    const std::string path = dir / "locked.img";
    auto card = tools::make_card(fat12_card());
    ASSERT_TRUE(tools::add_file(*card, {"DATA.FIL"}, pattern(2000)).ok());
    support::write_bytes(path, card->bytes());
    UnwritableFile locked(path);
    if (!locked.made())
        GTEST_SKIP() << "cannot make a file unwritable here";
    posix::ImageOpening opening = posix::open_image(path);
    ASSERT_TRUE(opening.device) << opening.error;
    EXPECT_TRUE(opening.device->read_only());
    EXPECT_EQ(opening.device->write(0, sector_of(0)), SectorStatus::WriteProtected);

    auto drive = make_fat_drive(std::move(opening.device), [] { return test_time; });
    // Opening for writing succeeds even here; the refusal comes with the write itself.
    auto file = drive->open({"DATA.FIL"}, OpenAccess::Write);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ((*file)->write(0, bytes_of("x")).error(), device_error(DeviceError::WriteProtected));
    EXPECT_TRUE((*file)->close().ok());
    EXPECT_EQ(drive->create({"NEW"}, 0).error(), device_error(DeviceError::WriteProtected));
    EXPECT_TRUE(drive->flush().ok());
}

}  // namespace
}  // namespace pc::fat::testing
