// The drive map with directories, missing paths and mtools files; the
// cases with FAT images are in drive_map_image_test.cpp.

#include "pc/posix/drive_map.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/io_error_print.h"
#include "scratch.h"
#include "tests/support/host_file.h"
#include "tests/support/tmpfs_mount.h"
#include "tests/support/scratch_dir.h"

namespace pc::host {
namespace {

using support::write_text;
using test::exists;

constexpr int A = 0, E = 4, F = 5, G = 6, H = 7;

const IoError not_ready = IoError::device_error(DeviceError::NotReady);

// Makes DATA.FIL on the drive and closes it, so the test can see where it landed.
IoStatus make_data_file(Drive& drive) {
    auto file = drive.create({"DATA.FIL"}, 0);
    if (!file)
        return unexpected(file.error());
    return (*file)->close();
}

class DriveMapTest : public ::testing::Test {
protected:
    DriveMap build(std::vector<std::string> environment, int drive = E) {
        posix::DriveMapOptions options;
        options.system_directory = dir.path();
        return posix::build_drive_map(environment, drive, options);
    }

    std::string make_directory(const std::string& name) {
        std::filesystem::create_directory(dir / name);
        return dir / name;
    }

    // A directory with a small tmpfs mounted on it, as a card is; empty when
    // this machine does not let the test mount.
    std::string mounted_card(const std::string& name) {
        const std::string path = make_directory(name);
        std::unique_ptr<support::TmpfsMount> mount = support::TmpfsMount::mount(path, "size=64k");
        if (!mount)
            return "";
        mounts_.push_back(std::move(mount));
        return path;
    }

    support::ScratchDir dir;
    std::vector<std::unique_ptr<support::TmpfsMount>> mounts_;  // let go of before the directory goes
};

// Only the drive that the run works on is opened: F:'s missing card goes
// unnoticed, and F: has no drive.
TEST_F(DriveMapTest, DirectoryMapsToADirectoryDriveAndOtherLettersToNothing) {
    const std::string card = mounted_card("card");
    if (card.empty())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    DriveMap map = build({"DOSDRIVE_E=" + card, "DOSDRIVE_F=" + dir / "no-card"});
    for (int drive = 0; drive < drive_count; ++drive)
        EXPECT_EQ(map.drives[drive] != nullptr, drive == E) << static_cast<char>('A' + drive);
    ASSERT_TRUE(map.drives[E]);
    EXPECT_TRUE(make_data_file(*map.drives[E]).ok());
    EXPECT_TRUE(exists(card + "/DATA.FIL"));
    ASSERT_EQ(map.notices.size(), 1u);
    EXPECT_EQ(map.notices[0].text,
              "E: " + card + " is a tmpfs file system, not a FAT card; the logger reads FAT cards only");
}

TEST_F(DriveMapTest, MissingPathIsADriveWithoutACard) {
    const std::string missing = dir / "no-card";
    DriveMap map = build({"DOSDRIVE_E=" + missing});
    ASSERT_TRUE(map.drives[E]);
    EXPECT_EQ(map.drives[E]->open({"DATA.FIL"}, OpenAccess::Write).error(), not_ready);
    EXPECT_EQ(map.drives[E]->create({"DATA.FIL"}, 0).error(), not_ready);
    EXPECT_TRUE(map.drives[E]->flush().ok());  // a disk reset has nothing to write
    ASSERT_EQ(map.notices.size(), 1u);
    EXPECT_EQ(map.notices[0].drive, E);
    EXPECT_EQ(map.notices[0].text, "E: " + missing + ": No such file or directory (no card in the drive)");
    // The card appearing later does not make the drive ready: the map is made once.
    std::filesystem::create_directory(missing);
    EXPECT_EQ(map.drives[E]->create({"DATA.FIL"}, 0).error(), not_ready);
}

bool on_the_system_file_system(const std::string& path) {
    struct stat status {};
    struct stat system_root {};
    return stat(path.c_str(), &status) == 0 && stat("/", &system_root) == 0 && status.st_dev == system_root.st_dev;
}

// A directory of the host's own file system mounted elsewhere, for the test's life.
class BindMount {
public:
    BindMount(const std::string& from, const std::string& to)
        : path_(mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0 ? to : "") {}
    ~BindMount() {
        if (mounted())
            umount2(path_.c_str(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    bool mounted() const { return !path_.empty(); }

private:
    std::string path_;
};

// Nothing mounted on the directory: no card in the drive, and nothing
// written on the host.
TEST_F(DriveMapTest, ADirectoryWithNothingMountedHasNoCard) {
    const std::string plain = make_directory("media-card");
    DriveMap map = build({"DOSDRIVE_E=" + plain});
    ASSERT_TRUE(map.drives[E]);
    EXPECT_EQ(map.drives[E]->create({"DATA.FIL"}, 0).error(), not_ready);
    ASSERT_EQ(map.notices.size(), 1u);
    EXPECT_EQ(map.notices[0].text, "E: " + plain + ": nothing is mounted there (no card in the drive)");
    EXPECT_FALSE(exists(plain + "/DATA.FIL"));
}

// A mount of part of the system's own file system is no card either.
TEST_F(DriveMapTest, APartOfTheSystemFileSystemMountedElsewhereHasNoCard) {
    const std::string host_files = make_directory("host-files");
    if (!on_the_system_file_system(host_files))
        GTEST_SKIP() << "the scratch directory is not on the file system of /";
    const std::string card = make_directory("card");
    BindMount bound(host_files, card);
    if (!bound.mounted())
        GTEST_SKIP() << "cannot bind-mount here";
    DriveMap map = build({"DOSDRIVE_E=" + card});
    ASSERT_TRUE(map.drives[E]);
    EXPECT_EQ(map.drives[E]->create({"DATA.FIL"}, 0).error(), not_ready);
    ASSERT_EQ(map.notices.size(), 1u);
    EXPECT_EQ(map.notices[0].text, "E: " + card + ": the system's own file system, not a card (no card in the drive)");
    EXPECT_FALSE(exists(host_files + "/DATA.FIL"));
}

TEST_F(DriveMapTest, ADirectoryOnAReadOnlyMountIsWriteProtected) {
    const std::string card = make_directory("card");
    auto mount = support::TmpfsMount::mount(card, "size=64k");
    if (!mount || !mount->remount_read_only())
        GTEST_SKIP() << "cannot mount a read-only tmpfs here";
    DriveMap map = build({"DOSDRIVE_E=" + card});
    ASSERT_TRUE(map.drives[E]);
    EXPECT_EQ(map.drives[E]->create({"DATA.FIL"}, 0).error(), IoError::device_error(DeviceError::WriteProtected));
    ASSERT_EQ(map.notices.size(), 2u);
    EXPECT_EQ(map.notices[1].text, "E: " + card + " is read-only: the card is write-protected");
}

TEST_F(DriveMapTest, APipeIsUnknownMedia) {
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0666), 0);
    DriveMap map = build({"DOSDRIVE_E=" + dir / "pipe"});
    ASSERT_TRUE(map.drives[E]);
    EXPECT_EQ(map.drives[E]->create({"DATA.FIL"}, 0).error(), IoError::device_error(DeviceError::UnknownMedia));
    ASSERT_EQ(map.notices.size(), 1u);
}

TEST_F(DriveMapTest, AnyDosdriveVariableTurnsTheMtoolsFilesOff) {
    write_text(dir / "mtools.conf", "drive a: file=\"" + make_directory("a") + "\"\n");
    DriveMap map = build({"DOSDRIVE_F="}, A);
    for (const auto& drive : map.drives)
        EXPECT_FALSE(drive);
}

TEST_F(DriveMapTest, NoConfigurationAtAllMapsNoDrive) {
    for (int drive = 0; drive < drive_count; ++drive)
        EXPECT_FALSE(build({"HOME=" + dir / "nobody"}, drive).drives[drive]);
}

// $MTOOLSRC naming an endless device, a FIFO that no one writes or a file
// too large to be a configuration: the run neither hangs nor fills memory;
// the file is passed over with a notice and ~/.mtoolsrc still maps E:.
TEST_F(DriveMapTest, AnMtoolsFileThatIsNoConfigurationIsPassedOver) {
    const std::string home = make_directory("home");
    const std::string card = dir / "card.img";
    write_text(home + "/.mtoolsrc", "drive e: file=\"" + card + "\"\n");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0666), 0);
    const std::string other = "drive e: file=\"" + dir / "other.img" + "\"\n";
    write_text(dir / "large.rc", other + std::string(2 << 20, '#'));
    for (const std::string& rc : {std::string("/dev/zero"), dir / "fifo", dir / "large.rc"}) {
        SCOPED_TRACE(rc);
        DriveMap map = build({"HOME=" + home, "MTOOLSRC=" + rc});
        ASSERT_TRUE(map.drives[E]);
        ASSERT_EQ(map.notices.size(), 2u);
        EXPECT_EQ(map.notices[0].text.rfind(rc + " is ", 0), 0u) << map.notices[0].text;
        EXPECT_EQ(map.notices[1].text, "E: " + card + ": No such file or directory (no card in the drive)");
    }
}

}  // namespace
}  // namespace pc::host
