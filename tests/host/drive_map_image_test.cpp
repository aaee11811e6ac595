// The drive map on FAT images made by mkfs.fat, checked with mtools and
// fsck.fat: image files, read-only media, MBR partitions and offsets from
// the mtools files, and block devices (loop devices, where root may attach them).

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/io_error_print.h"
#include "pc/posix/drive_map.h"
#include "pc/posix/file_descriptor.h"
#include "scratch.h"
#include "tests/support/host_file.h"
#include "tests/support/shell.h"
#include "tests/support/tmpfs_mount.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/loop_device.h"

namespace pc::host {
namespace {

using support::shell_quoted;
using test::output_of;
using test::run;

// Drives are numbered from A = 0, so 'E' - 'A' is 4.
constexpr int E = 4;

const IoError write_protected = IoError::device_error(DeviceError::WriteProtected);

// With -C, mkfs.fat makes the file itself and refuses one that exists, so the path must be free.
// The size is in KiB.
bool make_fat_image(const std::string& path, int kib) {
    return run("mkfs.fat -C " + shell_quoted(path) + " " + std::to_string(kib));
}

// `image` may carry mtools' "@@offset".
std::optional<std::string> mtype(const std::string& image, const std::string& name) {
    // The variable turns off mtools' own plausibility checks of the volume. A failed command gives
    // nullopt, which tests use to show that a card has no such file. The name goes into the
    // command unquoted, so it must be plain to the shell.
    return output_of("MTOOLS_SKIP_CHECK=1 mtype -i " + shell_quoted(image) + " ::" + name);
}

// With -n, fsck.fat reports errors but repairs nothing, so the check leaves the image as the drive
// wrote it.
bool fsck_clean(const std::string& image) { return run("fsck.fat -n " + shell_quoted(image)); }

// Returns the first error met in creating, writing or closing, so a test can compare it directly
// with the expected error of the medium.
IoStatus write_data_file(Drive& drive, std::string_view text) {
    auto file = drive.create({"DATA.FIL"}, 0);
    if (!file)
        return unexpected(file.error());
    auto written = (*file)->write(0, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (!written)
        return unexpected(written.error());
    return (*file)->close();
}

// The default system directory does not exist and the environment is passed in explicitly, which
// keeps the mtools files of the machine running the tests out of the result.
DriveMap build(const std::vector<std::string>& environment, int drive = E,
               const std::string& system_directory = "/nonexistent") {
    posix::DriveMapOptions options;
    options.system_directory = system_directory;
    return posix::build_drive_map(environment, drive, options);
}

// Image files of 1 MiB: a FAT volume, or one inside partition 2 of an MBR
// that starts 64 sectors in.
class DriveMapImageTest : public ::testing::Test {
protected:
    // Skipping in SetUp also keeps the test body from running, so the tests can take the tools for
    // granted.
    void SetUp() override {
        if (!run("command -v mkfs.fat && command -v mtype && command -v fsck.fat"))
            GTEST_SKIP() << "dosfstools and mtools are needed";
    }

    // 1024 KiB is 2048 sectors of 512 bytes, the count that partitioned_image puts in its
    // partition entry. A failure is recorded but the path is still returned.
    std::string fat_image(const std::string& name) {
        const std::string path = dir / name;
        EXPECT_TRUE(make_fat_image(path, 1024));
        return path;
    }

    // Makes the bare volume in a file of its own, then writes a partition sector with padding and
    // appends the volume. The volume therefore starts at byte 64 * 512 = 32768, the offset that
    // the tests give to mtools.
    std::string partitioned_image(const std::string& name) {
        const std::string volume = fat_image(name + ".volume");
        std::vector<char> disk(64 * 512, 0);
        // Writes one 16-byte entry of the partition table at 0x1BE; entry 2, for example, lies at
        // 0x1CE. Byte 4 is the type, bytes 8 to 11 the first sector and 12 to 15 the sector count,
        // lowest byte first: 2048 becomes 00 08 00 00.
        auto put_entry = [&](int number, uint8_t type, uint32_t first, uint32_t count) {
            char* entry = disk.data() + 0x1BE + (number - 1) * 16;
            entry[4] = static_cast<char>(type);
            for (int i = 0; i < 4; ++i) {
                entry[8 + i] = static_cast<char>(first >> (8 * i));
                entry[12 + i] = static_cast<char>(count >> (8 * i));
            }
        };
        put_entry(1, 0x01, 1, 8);  // a decoy before the volume
        // 2048 sectors of 512 bytes are the 1 MiB that fat_image makes, starting right after the
        // 64 sectors of the head.
        put_entry(2, 0x01, 64, 2048);
        // The two signature bytes at the end of the first sector mark it as an MBR.
        disk[0x1FE] = 0x55;
        disk[0x1FF] = static_cast<char>(0xAA);
        const std::string path = dir / name;
        std::ofstream out(path, std::ios::binary);
        out.write(disk.data(), static_cast<std::streamsize>(disk.size()));
        // Copies the volume straight after the head. The stream is closed on return, so the caller
        // finds the complete file.
        out << std::ifstream(volume, std::ios::binary).rdbuf();
        return path;
    }

    support::ScratchDir dir;
};

TEST_F(DriveMapImageTest, ImageFileIsAFatDrive) {
    const std::string image = fat_image("card.img");
    DriveMap map = build({"DOSDRIVE_E=" + image});
    ASSERT_TRUE(map.drives[E]);
    EXPECT_TRUE(map.notices.empty());
    ASSERT_TRUE(write_data_file(*map.drives[E], "hello").ok());
    // Dropping the map destroys the drive and its hold on the image, so mtools and fsck.fat look
    // at what the drive left behind.
    map = {};
    EXPECT_EQ(mtype(image, "DATA.FIL"), "hello");
    EXPECT_TRUE(fsck_clean(image));
}

TEST_F(DriveMapImageTest, AFileWithoutAFatVolumeIsUnknownMedia) {
    const std::string path = dir / "zeros.img";
    support::write_text(path, std::string(64 * 1024, '\0'));
    DriveMap map = build({"DOSDRIVE_E=" + path});
    // A drive is still mapped for an unusable file; the trouble shows as an error when it is used,
    // not as a missing drive letter.
    ASSERT_TRUE(map.drives[E]);
    EXPECT_EQ(map.drives[E]->create({"DATA.FIL"}, 0).error(), IoError::device_error(DeviceError::UnknownMedia));
}

TEST_F(DriveMapImageTest, AnImageOnAReadOnlyMountIsWriteProtected) {
    const std::string media = dir / "media";
    std::filesystem::create_directory(media);
    auto mount = support::TmpfsMount::mount(media, "size=4m");
    if (!mount)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string image = media + "/card.img";
    // The image has to be made before the remount, since mkfs.fat could not write to the mount
    // afterwards.
    ASSERT_TRUE(make_fat_image(image, 1024));
    ASSERT_TRUE(mount->remount_read_only());
    DriveMap map = build({"DOSDRIVE_E=" + image});
    ASSERT_TRUE(map.drives[E]);
    ASSERT_EQ(map.notices.size(), 1u);
    EXPECT_EQ(map.notices[0].text, "E: " + image + " is read-only: the card is write-protected");
    EXPECT_EQ(write_data_file(*map.drives[E], "x").error(), write_protected);
}

// Also for root, whom the permission bits would let write.
TEST_F(DriveMapImageTest, AnImageWithoutWritePermissionIsWriteProtected) {
    const std::string image = fat_image("card.img");
    ASSERT_EQ(chmod(image.c_str(), 0444), 0);
    // Taken after the chmod and before the drive exists, so the comparison at the end covers
    // whatever the drive does, from mapping to destruction.
    const std::string before = support::read_text(image);
    DriveMap map = build({"DOSDRIVE_E=" + image});
    ASSERT_TRUE(map.drives[E]);
    ASSERT_EQ(map.notices.size(), 1u);
    EXPECT_EQ(map.notices[0].text, "E: " + image + " is read-only: the card is write-protected (it has no write "
                                   "permission bit; chmod u+w " + image + " gives it one)");
    EXPECT_EQ(write_data_file(*map.drives[E], "x").error(), write_protected);
    map = {};
    // Compared inside EXPECT_TRUE so that a failure prints a short message instead of two images
    // of 1 MiB.
    EXPECT_TRUE(support::read_text(image) == before) << "the image changed";
}

TEST_F(DriveMapImageTest, MtoolsPartitionAndOffsetFindTheVolume) {
    const std::string by_partition = partitioned_image("partition.img");
    const std::string by_offset = partitioned_image("offset.img");
    // Partition 2 and offset 32768 name the same place in identically built images, 64 sectors of
    // 512 bytes in. Partition 3 has an entry of zeros, so drive G names a partition that is not
    // there.
    support::write_text(dir / "mtools.conf", "drive e: file=\"" + by_partition +
                                                 "\" partition=2\n"
                                                 "drive f: file=\"" +
                                                 by_offset +
                                                 "\" offset=32768\n"
                                                 "drive g: file=\"" +
                                                 by_offset + "\" partition=3\n");
    constexpr int F = 'F' - 'A', G = 'G' - 'A';
    const std::vector<std::string> environment = {"HOME=" + dir.path()};
    {
        // The block ends the map's life before mtools reads the image below.
        DriveMap map = build(environment, E, dir.path());
        ASSERT_TRUE(map.drives[E]);
        ASSERT_TRUE(write_data_file(*map.drives[E], "in partition 2").ok());
    }
    {
        DriveMap map = build(environment, F, dir.path());
        ASSERT_TRUE(map.drives[F]);
        ASSERT_TRUE(write_data_file(*map.drives[F], "at 32768").ok());
    }
    DriveMap map = build(environment, G, dir.path());
    ASSERT_TRUE(map.drives[G]);
    // The drive letter stays mapped but answers with unknown media, and the notice names the
    // partition that was asked for.
    EXPECT_EQ(map.drives[G]->create({"DATA.FIL"}, 0).error(), IoError::device_error(DeviceError::UnknownMedia));
    ASSERT_EQ(map.notices.size(), 1u);
    EXPECT_EQ(map.notices[0].text, "G: " + by_offset + " has no partition 3");
    // mtools is pointed at the byte offset in both images, which shows independently of the drive
    // map that the write landed in the right volume.
    EXPECT_EQ(mtype(by_partition + "@@32768", "DATA.FIL"), "in partition 2");
    EXPECT_EQ(mtype(by_offset + "@@32768", "DATA.FIL"), "at 32768");
}

// The notice names the command that removes the label from where the
// volume is: the image, a volume further in (found in the MBR, or at an
// mtools offset), the block device; the command does remove it.
TEST_F(DriveMapImageTest, AVolumeLabelIsToldWithTheCommandThatRemovesIt) {
    if (!run("command -v mlabel && command -v sfdisk"))
        GTEST_SKIP() << "mtools and fdisk are needed";
    const std::string plain = fat_image("plain.img");
    const std::string in_mbr = dir / "mbr.img";
    // The volume starts at sector 64 and takes 960 KiB, so it ends at byte 32768 + 983040 =
    // 1015808, well inside the 2 MiB image.
    ASSERT_TRUE(run("truncate -s 2M " + shell_quoted(in_mbr) + " && echo 'start=64, type=1' | sfdisk -q " +
                    shell_quoted(in_mbr) + " && mkfs.fat --offset 64 " + shell_quoted(in_mbr) + " 960"));
    // Used by the third place alone, which passes this directory as the system directory and has
    // an empty environment; the other two name their image through DOSDRIVE_E.
    support::write_text(dir / "mtools.conf", "drive e: file=\"" + in_mbr + "\" offset=32768\n");
    const struct {
        const char* what;
        std::string volume;  // for mlabel -i
        std::vector<std::string> environment;
        std::string config;
        std::string path;
        std::string command;
    } places[] = {
        {"an image", plain, {"DOSDRIVE_E=" + plain}, "/nonexistent", plain, "mlabel -c -i " + plain + " ::"},
        {"a partition of the MBR", in_mbr + "@@32768", {"DOSDRIVE_E=" + in_mbr}, "/nonexistent", in_mbr,
         "mlabel -c -i " + in_mbr + "@@32768 ::"},
        {"an mtools offset", in_mbr + "@@32768", {}, dir.path(), in_mbr,
         "mlabel -c -i " + in_mbr + "@@32768 ::"},
    };
    // Each round sets the label, checks the notice, runs the command from it and builds again to
    // see the notice gone. The second and third rounds share one volume, so the label must be set
    // anew.
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        ASSERT_TRUE(run("MTOOLS_SKIP_CHECK=1 mlabel -i " + shell_quoted(place.volume) + " ::LOGGER"));
        DriveMap map = build(place.environment, E, place.config);
        ASSERT_EQ(map.notices.size(), 1u);
        EXPECT_EQ(map.notices[0].text, "E: " + place.path + " has the volume label \"LOGGER\", which the logger's "
                                       "cards should not have: remove it with " + place.command);
        // The map lets go of the image before another program changes the label in it.
        map = {};
        // Runs the same text that the notice was compared with, which shows that the advice works
        // as printed.
        ASSERT_TRUE(run(place.command));
        EXPECT_TRUE(build(place.environment, E, place.config).notices.empty());
    }
    // The image checks above are done by now, so a host that cannot attach loop devices skips just
    // the device part.
    auto loop = support::LoopDevice::attach(plain);
    if (!loop)
        GTEST_SKIP() << "cannot attach a loop device here";
    // The loop above removed the label from this image, so it is set again, this time through the
    // device.
    ASSERT_TRUE(run("fatlabel " + shell_quoted(loop->path) + " LOGGER"));
    DriveMap map = build({"DOSDRIVE_E=" + loop->path});
    ASSERT_EQ(map.notices.size(), 1u);
    EXPECT_EQ(map.notices[0].text, "E: " + loop->path + " has the volume label \"LOGGER\", which the logger's "
                                   "cards should not have: remove it with fatlabel -r " + loop->path);
    map = {};
    ASSERT_TRUE(run("fatlabel -r " + shell_quoted(loop->path)));
    EXPECT_TRUE(build({"DOSDRIVE_E=" + loop->path}).notices.empty());
}

// The system's files (the one in default/ too), then ~/.mtoolsrc, then
// $MTOOLSRC; the old names only where none of the system's files is there.
TEST_F(DriveMapImageTest, MtoolsFilesMapTheDrivesInMtoolsOrder) {
    const std::string system = dir / "etc";
    const std::string home = dir / "home";
    std::filesystem::create_directories(system + "/default");
    std::filesystem::create_directory(home);
    // Each image is named after the file that describes it, so finding a write in an image tells
    // which description was used.
    for (const char* card : {"sys-a", "sys-e", "default-d", "user-e", "own-g", "old-b"})
        fat_image(std::string(card) + ".img");
    // Gives the quoted path of an image; the mtools files need the double quotes around the value
    // of file=.
    auto card = [&](const char* name) { return "\"" + dir / name + ".img\""; };
    support::write_text(system + "/mtools.conf", std::string("drive a: file=") + card("sys-a") + " exclusive\n" +
                                                     "drive e: file=" + card("sys-e") + "\n");
    support::write_text(system + "/default/mtools.conf", std::string("drive d: file=") + card("default-d") + "\n");
    support::write_text(system + "/mtools", std::string("drive b: file=") + card("old-b") + "\n");
    support::write_text(home + "/.mtoolsrc", std::string("drive e: file=") + card("user-e") + "\n");
    support::write_text(dir / "own.rc", std::string("drive G: file=") + card("own-g") + "\n");
    // The lower-case dosdrive_e must not count as DOSDRIVE_E: drive E is still expected from the
    // mtools files, without a notice.
    const std::vector<std::string> environment = {"HOME=" + home, "MTOOLSRC=" + dir / "own.rc",
                                                  "dosdrive_e=/ignored"};
    // E is described in both the system's file and the user's, and the user's wins. A and D show
    // that the earlier files still supply the letters that later ones leave alone, and G comes
    // from a line with a capital letter.
    const std::pair<char, const char*> expected[] = {{'A', "sys-a"}, {'D', "default-d"}, {'E', "user-e"},
                                                     {'G', "own-g"}};
    for (const auto& [letter, image] : expected) {
        SCOPED_TRACE(image);
        const int drive = letter - 'A';
        DriveMap map = build(environment, drive, system);
        ASSERT_TRUE(map.drives[drive]);
        EXPECT_TRUE(map.notices.empty());
        // The image's own name is written into it, so the read that follows also catches a write
        // to the wrong card.
        ASSERT_TRUE(write_data_file(*map.drives[drive], image).ok());
        map = {};
        EXPECT_EQ(mtype(dir / image + ".img", "DATA.FIL"), image);
    }
    // The overridden description's card must be left untouched, not merely come second.
    EXPECT_EQ(mtype(dir / "sys-e.img", "DATA.FIL"), std::nullopt);
    // B is described just in the old-style file, which is ignored while the newer ones exist.
    // Removing both of those makes the same call map B.
    EXPECT_FALSE(build(environment, 'B' - 'A', system).drives['B' - 'A']);
    std::filesystem::remove(system + "/mtools.conf");
    std::filesystem::remove(system + "/default/mtools.conf");
    EXPECT_TRUE(build(environment, 'B' - 'A', system).drives['B' - 'A']);
}

// mtools tries the next description where one is missing, holds no FAT
// volume where it says, or is no medium at all; so does the drive map.
TEST_F(DriveMapImageTest, AnMtoolsDriveFallsThroughToTheNextDescription) {
    const std::string card = fat_image("card.img");
    const std::string partitioned = partitioned_image("partitioned.img");
    support::write_text(dir / "zeros.img", std::string(64 * 1024, '\0'));
    std::filesystem::create_directory(dir / "mounted");
    const std::string first_descriptions[] = {
        "file=\"" + dir / "missing.img" + "\"",
        "file=\"" + dir / "zeros.img" + "\"",
        "file=\"" + partitioned + "\"",  // the volume is in a partition, and mtools reads none unasked
        "file=\"" + partitioned + "\" partition=1",  // a partition without a FAT volume
        "file=\"" + partitioned + "\" partition=4",
        "file=\"" + card + "\" offset=512",
        "file=\"" + dir / "mounted" + "\"",
        "file=\"/dev/null\"",
        "file=\"" + card + "\" partition=5",  // passed over, with a notice
    };
    for (const std::string& first : first_descriptions) {
        SCOPED_TRACE(first);
        // mkfs.fat -C refuses an existing file, and a new card also keeps the last round's
        // DATA.FIL from passing for this round's.
        std::filesystem::remove(dir / "second.img");
        const std::string second = fat_image("second.img");
        // Two descriptions of the same drive in one file: the first cannot be used, so the second
        // must take the write.
        support::write_text(dir / "rc", "drive e: " + first + "\ndrive e: file=\"" + second + "\"\n");
        DriveMap map = build({"HOME=" + dir.path(), "MTOOLSRC=" + dir / "rc"});
        ASSERT_TRUE(map.drives[E]);
        ASSERT_TRUE(write_data_file(*map.drives[E], "second").ok());
        map = {};
        EXPECT_EQ(mtype(second, "DATA.FIL"), "second");
    }
    // Several first descriptions point into these two working volumes at the wrong place; neither
    // volume may have received the file.
    EXPECT_EQ(mtype(card, "DATA.FIL"), std::nullopt);
    EXPECT_EQ(mtype(partitioned + "@@32768", "DATA.FIL"), std::nullopt);
}

// Where every description fails, each one's reason is told.
TEST_F(DriveMapImageTest, WhenNoDescriptionHoldsACardEachSaysWhy) {
    support::write_text(dir / "zeros.img", std::string(64 * 1024, '\0'));
    support::write_text(dir / "rc", "drive e: file=\"" + dir / "missing.img" +
                                        "\"\n"
                                        "drive+ e: file=\"" +
                                        dir / "zeros.img" + "\"\n");
    DriveMap map = build({"HOME=" + dir.path(), "MTOOLSRC=" + dir / "rc"});
    ASSERT_TRUE(map.drives[E]);
    EXPECT_EQ(map.drives[E]->create({"DATA.FIL"}, 0).error(), IoError::device_error(DeviceError::UnknownMedia));
    // Gathering the texts allows one comparison that covers their number, order and wording. The
    // reasons come in the order of the descriptions.
    std::vector<std::string> texts;
    for (const DriveNotice& notice : map.notices)
        texts.push_back(notice.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "E: " + dir / "missing.img" + ": No such file or directory (no card in the drive)",
                         "E: " + dir / "zeros.img" + " holds no FAT volume at byte 0"}));
}

// A card that is there but refused is the drive: mtools would have used
// it, so the next description's card must not take its place.
TEST_F(DriveMapImageTest, ACardInUseDoesNotGiveWayToTheNextDescription) {
    const std::string first = fat_image("first.img");
    const std::string second = fat_image("second.img");
    // A lock from flock belongs to the open file description, so this one conflicts with a lock
    // that the drive takes through its own open, though both are in the same process.
    posix::OwnedFd held(open(first.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(held.valid());
    ASSERT_EQ(flock(held.get(), LOCK_EX | LOCK_NB), 0);
    support::write_text(dir / "rc", "drive e: file=\"" + first + "\"\ndrive e: file=\"" + second + "\"\n");
    DriveMap map = build({"HOME=" + dir.path(), "MTOOLSRC=" + dir / "rc"});
    ASSERT_TRUE(map.drives[E]);
    // The held lock must still be in force here: the write has to fail, and the check of the
    // second card shows that it was not diverted there.
    EXPECT_FALSE(write_data_file(*map.drives[E], "x").ok());
    map = {};
    EXPECT_EQ(mtype(second, "DATA.FIL"), std::nullopt);
}

// A line that mtools refuses stops mtools before it uses any drive.
TEST_F(DriveMapImageTest, AFileWithALineMtoolsRefusesMapsNoDrive) {
    const std::string card = fat_image("card.img");
    // This file is correct by itself, yet drive E must stay unmapped: the bad line in the other
    // file voids the whole set.
    support::write_text(dir / ".mtoolsrc", "drive e: file=\"" + card + "\"\n");
    // The unquoted value is on the third line. The comment line before it must be counted, or the
    // notice would give the wrong number.
    support::write_text(dir / "rc", "drive f: file=\"" + card + "\"\n# the next line\ndrive g: file=" + card + "\n");
    DriveMap map = build({"HOME=" + dir.path(), "MTOOLSRC=" + dir / "rc"});
    EXPECT_FALSE(map.drives[E]);
    ASSERT_EQ(map.notices.size(), 1u);
    EXPECT_EQ(map.notices[0].text, dir / "rc" + " line 3: the value of file= must be in double quotes; mtools "
                                   "refuses the file there (\"Syntax error at line 3\"), so no drive is taken "
                                   "from the mtools files: correct the line");
}

TEST_F(DriveMapImageTest, AnMtoolsDescriptionThatCannotBeUsedSaysWhy) {
    const std::string card = fat_image("card.img");
    const std::string second = fat_image("second.img");
    // In both cases the drive answers not ready although a good second description follows: a path
    // that cannot be worked out does not give way to the next one as a missing card does.
    const struct {
        std::string first;
        std::string notice;
    } cases[] = {
        {"file=\"" + dir.path() + "/*.img\"",
         "the shell that mtools calls would make more of \"*\" than this program does; write the path out"},
        {"file=\"$HOME/$(echo card).img\"",
         "the shell that mtools calls would make more of \"(\" than this program does; write the path out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        support::write_text(dir / "rc", "drive e: " + c.first + "\ndrive e: file=\"" + second + "\"\n");
        DriveMap map = build({"HOME=" + dir.path(), "MTOOLSRC=" + dir / "rc"});
        ASSERT_TRUE(map.drives[E]);
        EXPECT_EQ(map.drives[E]->create({"DATA.FIL"}, 0).error(), IoError::device_error(DeviceError::NotReady));
        ASSERT_EQ(map.notices.size(), 1u);
        // Cuts the path out of the description: 6 characters for file=" in front and 1 for the
        // closing quote, hence the length minus 7. For file="ab", 9 characters long, that is
        // substr(6, 2), "ab".
        EXPECT_EQ(map.notices[0].text, "E: " + dir / "rc" + " line 1: file=\"" + c.first.substr(6, c.first.size() - 7) +
                                           "\": " + c.notice);
    }
    // The counterpart to the refused cases: a plain $HOME is expanded, so this description finds
    // card.img.
    support::write_text(dir / "rc", "drive e: file=\"$HOME/card.img\"\n");
    DriveMap map = build({"HOME=" + dir.path(), "MTOOLSRC=" + dir / "rc"});
    ASSERT_TRUE(map.drives[E]);
    ASSERT_TRUE(write_data_file(*map.drives[E], "expanded").ok());
    map = {};
    EXPECT_EQ(mtype(card, "DATA.FIL"), "expanded");
}

using support::LoopDevice;

TEST_F(DriveMapImageTest, ABlockDeviceIsAFatDriveUnlessTheHostHoldsIt) {
    const std::string image = fat_image("card.img");
    auto loop = LoopDevice::attach(image);
    if (!loop)
        GTEST_SKIP() << "cannot attach a loop device here";
    {
        // What a mount does to the device: hold it exclusively.
        posix::OwnedFd held(open(loop->path.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC));
        // On Linux, O_EXCL without O_CREAT claims a block device exclusively, and another
        // exclusive open then fails as busy. The claim lasts until the end of this block, so the
        // map must be built inside it.
        ASSERT_TRUE(held.valid());
        DriveMap map = build({"DOSDRIVE_E=" + loop->path});
        ASSERT_TRUE(map.drives[E]);
        EXPECT_EQ(map.drives[E]->create({"DATA.FIL"}, 0).error(),
                  IoError::device_error(DeviceError::GeneralFailure, DosError::SharingViolation));
        ASSERT_EQ(map.notices.size(), 1u);
        EXPECT_EQ(map.notices[0].text, "E: " + loop->path + " is in use by the system (mounted?); unmount it first");
    }
    // The holder is closed by now, so the same device must map without a notice and take the
    // write.
    DriveMap map = build({"DOSDRIVE_E=" + loop->path});
    ASSERT_TRUE(map.drives[E]);
    EXPECT_TRUE(map.notices.empty());
    ASSERT_TRUE(write_data_file(*map.drives[E], "on the device").ok());
    map = {};
    // Read through the device: its cache may not have reached the image yet.
    EXPECT_EQ(mtype(loop->path, "DATA.FIL"), "on the device");
}

// A device node of the card without any write permission bit.
TEST_F(DriveMapImageTest, ABlockDeviceNodeWithoutWritePermissionIsWriteProtected) {
    const std::string image = fat_image("card.img");
    auto loop = LoopDevice::attach(image);
    if (!loop)
        GTEST_SKIP() << "cannot attach a loop device here";
    // Fetches the loop device's number, from which a second node for the same device can be made.
    struct stat device {};
    ASSERT_EQ(stat(loop->path.c_str(), &device), 0);
    const std::string node = dir / "card-node";
    // The new node has no write bit while the loop device's own node keeps its mode, so the
    // protection has to come from the node that the drive was given.
    if (mknod(node.c_str(), S_IFBLK | 0444, device.st_rdev) != 0)
        GTEST_SKIP() << "cannot make a device node here";
    const std::string before = support::read_text(image);
    DriveMap map = build({"DOSDRIVE_E=" + node});
    ASSERT_TRUE(map.drives[E]);
    // Root, who is needed to make the node, could open it for writing regardless of its mode; the
    // drive must refuse on the mode alone.
    EXPECT_EQ(write_data_file(*map.drives[E], "x").error(), write_protected);
    map = {};
    EXPECT_TRUE(support::read_text(image) == before) << "the card changed";
}

}  // namespace
}  // namespace pc::host
