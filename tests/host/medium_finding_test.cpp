// What each kind of finding at a medium location becomes: the answer that
// DOS meets at the first request, whether a card is there, and the notice,
// word for word.

#include "pc/posix/medium_finding.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/support/io_error_print.h"
#include "pc/host/unavailable_drive.h"
#include "tests/support/case_name.h"

namespace {

using pc::DeviceError;
using pc::IoError;
using pc::posix::MediumFinding;
using Kind = MediumFinding::Kind;

const IoError not_ready = IoError::device_error(DeviceError::NotReady);
const IoError unknown_media = IoError::device_error(DeviceError::UnknownMedia);
const IoError write_protected = IoError::device_error(DeviceError::WriteProtected);
// Taken from the function that other code calls too, so the rows below compare with its error and
// not with a copy of it.
const IoError in_use = pc::host::device_in_use();

// One row of the table: the finding that goes in, and the three things that must come out of it.
struct FindingCase {
    const char* what;
    MediumFinding found;
    IoError answer;
    // Independent of the answer: unknown_media occurs below both with a card present and without
    // one.
    bool present;
    std::string notice;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const FindingCase& c, std::ostream* out) { *out << c.what; }

class Finding : public testing::TestWithParam<FindingCase> {};

// The answer is not a field of the result. It shows only when the drive is used, so the test makes
// a request and reads the error from its status.
TEST_P(Finding, BecomesItsAnswerAndNotice) {
    const FindingCase& c = GetParam();
    const pc::host::MediumDrive made = pc::posix::unusable_medium(c.found);
    const pc::IoStatus status = made.drive->check_directory({});
    // Stops here on success, since the comparison below needs a status that carries an error.
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), c.answer);
    EXPECT_EQ(made.present, c.present);
    // Comparing the whole vector also fails when a second notice is added or the only one is lost.
    EXPECT_EQ(made.notices, std::vector<std::string>{c.notice});
}

const pc::posix::Mount root_mount{1, 8, 1, "/", "ext4", "/dev/sda1"};
// 5001 bytes with the slash, above the limit of 4095. The notice shows the first 40 of them, the
// slash and 39 letters, and then three dots.
const std::string long_path = "/" + std::string(5000, 'a');

// Where a finding has a detail, the notice is the path and the detail joined with nothing between,
// so the detail brings its own leading space or colon. A location without a partition number is
// described by its byte offset, as in "at byte 1024", otherwise by the partition. The two rows for
// /dev/null differ only in who named the path: the answer and notice are equal, but the card
// counts as present for DOSDRIVE_ and as absent for mtools.
INSTANTIATE_TEST_SUITE_P(Table, Finding, testing::Values(
    FindingCase{"a path too long", {.kind = Kind::PathTooLong, .location = {long_path}}, not_ready, false,
                "/" + std::string(39, 'a') + "...: a path of 5001 bytes, longer than the 4095 that Linux takes "
                "(no card in the drive)"},
    FindingCase{"a missing path", {.kind = Kind::CannotOpen, .location = {"/dev/sdz"}, .error = ENOENT}, not_ready,
                false, "/dev/sdz: No such file or directory (no card in the drive)"},
    FindingCase{"no permission",
                {.kind = Kind::NoPermission, .location = {"/dev/sdb"}, .permission = {"ann", "disk", {}, false, false}},
                write_protected, false,
                "/dev/sdb: permission denied: this user (ann) may not open it; run as root, or join the disk group "
                "(as root: usermod -aG disk ann, then log in again)"},
    FindingCase{"nothing mounted", {.kind = Kind::NothingMounted, .location = {"/media/card"}}, not_ready, false,
                "/media/card: nothing is mounted there (no card in the drive)"},
    FindingCase{"the system's root", {.kind = Kind::SystemRoot, .location = {"/"}}, not_ready, false,
                "/: the system's own file system, not a card (no card in the drive)"},
    FindingCase{"a system file system",
                {.kind = Kind::SystemFileSystem, .location = {"/home"}, .mount = root_mount}, not_ready, false,
                "/home: the system's own ext4 file system at /, not a card: map the drive to the directory where "
                "the card is mounted (no card in the drive)"},
    FindingCase{"locked by another run", {.kind = Kind::LockedByAnotherRun, .location = {"c.img"}}, in_use, true,
                "c.img is in use by another program, which holds its lock; let that run end first"},
    FindingCase{"held by the system", {.kind = Kind::HeldBySystem, .location = {"/dev/sdb"}}, in_use, true,
                "/dev/sdb is in use by the system (mounted?); unmount it first"},
    FindingCase{"mounted elsewhere",
                {.kind = Kind::MountedElsewhere, .location = {"c.img"}, .detail = " is mounted at /mnt/x (vfat)"},
                in_use, true, "c.img is mounted at /mnt/x (vfat)"},
    FindingCase{"a directory for mtools", {.kind = Kind::DirectoryForMtools, .location = {"/media/card"}},
                not_ready, false,
                "/media/card is a directory, which mtools does not read as a drive; map a mounted card's "
                "directory with DOSDRIVE_ instead"},
    FindingCase{"no FAT volume at an offset",
                {.kind = Kind::NoFatVolumeThere, .location = {"c.img", 1024, 0}}, unknown_media, false,
                "c.img holds no FAT volume at byte 1024"},
    FindingCase{"no FAT volume in a partition",
                {.kind = Kind::NoFatVolumeThere, .location = {"c.img", 0, 2}}, unknown_media, false,
                "c.img holds no FAT volume in partition 2"},
    FindingCase{"no such partition",
                {.kind = Kind::NoSuchPartition, .location = {"c.img"}, .detail = ": no partition 3"}, unknown_media,
                false, "c.img: no partition 3"},
    FindingCase{"overlapping partitions",
                {.kind = Kind::OverlappingPartitions, .location = {"c.img"}, .detail = ": partitions overlap"},
                unknown_media, true, "c.img: partitions overlap"},
    FindingCase{"not a medium, named by DOSDRIVE_", {.kind = Kind::NotAMedium, .location = {"/dev/null"}},
                unknown_media, true, "/dev/null is not a directory, an image file or a block device"},
    FindingCase{"not a medium, named by mtools",
                {.kind = Kind::NotAMedium, .location = {"/dev/null"}, .mapping = pc::host::Mapping::Mtools},
                unknown_media, false, "/dev/null is not a directory, an image file or a block device"}),
    support::CaseName());

}  // namespace
