// The drive map with directories, missing paths and mtools files; the
// cases with FAT images are in drive_map_image_test.cpp.

#include "pc/host/drive_map.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "io_error_print.h"
#include "scratch.h"

namespace pc::host {
namespace {

using test::exists;
using test::write_file;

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
        DriveMapOptions options;
        options.system_config = dir / "mtools.conf";
        return build_drive_map(environment, drive, options);
    }

    std::string make_directory(const std::string& name) {
        std::filesystem::create_directory(dir / name);
        return dir / name;
    }

    test::ScratchDir dir;
};

// Only the drive that the run works on is opened: F:'s missing card goes
// unnoticed, and F: has no drive.
TEST_F(DriveMapTest, DirectoryMapsToADirectoryDriveAndOtherLettersToNothing) {
    const std::string card = make_directory("card");
    DriveMap map = build({"DOSDRIVE_E=" + card, "DOSDRIVE_F=" + dir / "no-card"});
    for (int drive = 0; drive < 26; ++drive)
        EXPECT_EQ(map.drives[drive] != nullptr, drive == E) << static_cast<char>('A' + drive);
    ASSERT_TRUE(map.drives[E]);
    EXPECT_TRUE(make_data_file(*map.drives[E]).ok());
    EXPECT_TRUE(exists(card + "/DATA.FIL"));
    EXPECT_TRUE(map.notices.empty());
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

TEST_F(DriveMapTest, ADirectoryOnAReadOnlyMountIsWriteProtected) {
    const std::string card = make_directory("card");
    auto mount = test::TmpfsMount::mount(card, "size=64k");
    if (!mount || !mount->remount_read_only())
        GTEST_SKIP() << "cannot mount a read-only tmpfs here";
    DriveMap map = build({"DOSDRIVE_E=" + card});
    ASSERT_TRUE(map.drives[E]);
    EXPECT_EQ(map.drives[E]->create({"DATA.FIL"}, 0).error(), IoError::device_error(DeviceError::WriteProtected));
    ASSERT_EQ(map.notices.size(), 1u);
    EXPECT_EQ(map.notices[0].text, "E: " + card + " is read-only: the card is write-protected");
}

TEST_F(DriveMapTest, APipeIsUnknownMedia) {
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0666), 0);
    DriveMap map = build({"DOSDRIVE_E=" + dir / "pipe"});
    ASSERT_TRUE(map.drives[E]);
    EXPECT_EQ(map.drives[E]->create({"DATA.FIL"}, 0).error(), IoError::device_error(DeviceError::UnknownMedia));
    ASSERT_EQ(map.notices.size(), 1u);
}

TEST_F(DriveMapTest, AnyDosdriveVariableTurnsTheMtoolsFilesOff) {
    write_file(dir / "mtools.conf", "drive a: file=\"" + make_directory("a") + "\"\n");
    DriveMap map = build({"DOSDRIVE_F="}, A);
    for (const auto& drive : map.drives)
        EXPECT_FALSE(drive);
}

TEST_F(DriveMapTest, MtoolsFilesMapTheDrivesWhenNoDosdriveVariableIsSet) {
    const std::string home = make_directory("home");
    write_file(dir / "mtools.conf",
               "# system file\n"
               "drive a: file=\"" + make_directory("sys-a") + "\" exclusive\n"
               "drive e: file=\"" + make_directory("sys-e") + "\"\n");
    write_file(home + "/.mtoolsrc", "drive e: file=\"" + make_directory("user-e") + "\"\n"
                                    "drive f: file=\"" + make_directory("user-f") + "\"\n");
    write_file(dir / "own.rc", "drive G: file=\"" + make_directory("own-g") + "\" offset=0\n"
                               "drive h: file=\"" + dir / "missing" + "\"\n"
                               "drive h: file=\"" + make_directory("second-h") + "\"\n");
    const std::vector<std::string> environment = {"HOME=" + home, "MTOOLSRC=" + dir / "own.rc",
                                                  "dosdrive_e=/ignored"};
    const std::pair<int, std::string> expected[] = {
        {A, "sys-a"}, {E, "user-e"}, {F, "user-f"}, {G, "own-g"}, {H, "second-h"}};
    for (const auto& [drive, directory] : expected) {
        SCOPED_TRACE(directory);
        DriveMap map = build(environment, drive);
        ASSERT_TRUE(map.drives[drive]);
        EXPECT_TRUE(make_data_file(*map.drives[drive]).ok());
        EXPECT_TRUE(exists(dir / directory + "/DATA.FIL"));
        EXPECT_TRUE(map.notices.empty());
    }
    EXPECT_FALSE(exists(dir / "sys-e/DATA.FIL"));
    EXPECT_FALSE(build(environment, 'B' - 'A').drives['B' - 'A']);
}

TEST_F(DriveMapTest, NoConfigurationAtAllMapsNoDrive) {
    for (int drive = 0; drive < 26; ++drive)
        EXPECT_FALSE(build({"HOME=" + dir / "nobody"}, drive).drives[drive]);
}

// $MTOOLSRC naming an endless device, a FIFO that no one writes or a file
// too large to be a configuration: the run neither hangs nor fills memory;
// the file is passed over with a notice and ~/.mtoolsrc still maps E:.
TEST_F(DriveMapTest, AnMtoolsFileThatIsNoConfigurationIsPassedOver) {
    const std::string home = make_directory("home");
    const std::string card = dir / "card.img";
    write_file(home + "/.mtoolsrc", "drive e: file=\"" + card + "\"\n");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0666), 0);
    const std::string other = "drive e: file=\"" + dir / "other.img" + "\"\n";
    write_file(dir / "large.rc", other + std::string(2 << 20, '#'));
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
