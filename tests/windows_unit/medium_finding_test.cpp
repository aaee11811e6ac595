// What each kind of finding at a medium location becomes on Windows: the
// answer that DOS meets at the first request, whether a card is there, and
// the notice.

#include "pc/windows/medium_finding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/host/unavailable_drive.h"
#include "pc/windows/drive_notices.h"
#include "tests/support/io_error_print.h"
#include "tests/support/case_name.h"

namespace pc::windows {
namespace {

using Kind = MediumFinding::Kind;

// One row of the table: `found` is the input, and the three fields after it are what the drive
// made from it must show.
struct FindingCase {
    const char* what;
    MediumFinding found;
    IoError answer;
    bool present;
    std::string notice;
};

void PrintTo(const FindingCase& c, std::ostream* out) { *out << c.what; }

class Finding : public testing::TestWithParam<FindingCase> {};

// unusable_medium hands back a drive even though the medium cannot be used, and the failure only
// shows once a request reaches it. The directory check stands for that first request. ASSERT stops
// the test there on success, since a status that is ok has no error to compare.
TEST_P(Finding, BecomesItsAnswerAndNotice) {
    const FindingCase& c = GetParam();
    const host::MediumDrive made = unusable_medium(c.found);
    const IoStatus status = made.drive->check_directory({});
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), c.answer);
    EXPECT_EQ(made.present, c.present);
    // Comparing with a one-element vector also fails on a missing, repeated or additional notice.
    EXPECT_EQ(made.notices, std::vector<std::string>{c.notice});
}

const std::string image = "C:\\cards\\card.img";

// `present` does not follow from the answer: both partition findings answer UnknownMedia, yet only
// the overlapping one counts as a card that is there. Their notices are the path with `detail`
// appended as it stands, so `detail` brings its own colon. Fields a row leaves out keep their
// defaults.
INSTANTIATE_TEST_SUITE_P(Table, Finding, testing::Values(
    FindingCase{"no permission", {.kind = Kind::NoPermission, .path = image},
                IoError::device_error(DeviceError::WriteProtected), false, no_permission_notice(image)},
    FindingCase{"in use", {.kind = Kind::InUse, .path = "E:"}, host::device_in_use(), true, in_use_notice("E:")},
    FindingCase{"no card", {.kind = Kind::NoCard, .path = "E:"}, IoError::device_error(DeviceError::NotReady), false,
                no_card_notice("E:")},
    FindingCase{"cannot open", {.kind = Kind::CannotOpen, .path = image, .error = ERROR_FILE_NOT_FOUND},
                IoError::device_error(DeviceError::NotReady), false, cannot_open_notice(image, ERROR_FILE_NOT_FOUND)},
    FindingCase{"no such partition", {.kind = Kind::NoSuchPartition, .path = image, .detail = ": no partition 3"},
                IoError::device_error(DeviceError::UnknownMedia), false, image + ": no partition 3"},
    FindingCase{"overlapping partitions",
                {.kind = Kind::OverlappingPartitions, .path = image, .detail = ": partitions overlap"},
                IoError::device_error(DeviceError::UnknownMedia), true, image + ": partitions overlap"}),
    support::CaseName());

}  // namespace
}  // namespace pc::windows
