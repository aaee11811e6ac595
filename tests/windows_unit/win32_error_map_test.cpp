// The Win32 codes a card's user meets, as DOS reports them: the device
// errors of a critical error pass through, a card held open elsewhere is
// in use, a full disk depends on where it was met, and a code with no
// meaning of its own is the documented default.

#include <gtest/gtest.h>

#include <string>

#include "pc/windows/win32_error_map.h"

namespace pc::windows {
namespace {

struct Mapping {
    std::string name;
    DWORD error;
    Win32Context context;
    IoError expected;
};

class Win32ErrorMap : public ::testing::TestWithParam<Mapping> {};

TEST_P(Win32ErrorMap, IsWhatDosReports) {
    EXPECT_EQ(io_error_from_win32(GetParam().error, GetParam().context), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Win32ErrorMap,
    ::testing::Values(
        Mapping{"WriteProtectedCard", ERROR_WRITE_PROTECT, Win32Context::Write,
                IoError::device_error(DeviceError::WriteProtected)},
        Mapping{"CardNotReady", ERROR_NOT_READY, Win32Context::Read, IoError::device_error(DeviceError::NotReady)},
        // 31, the last device error of a critical error; 32 is past them.
        Mapping{"GeneralFailure", ERROR_GEN_FAILURE, Win32Context::Write,
                IoError::device_error(DeviceError::GeneralFailure)},
        Mapping{"CardInUse", ERROR_SHARING_VIOLATION, Win32Context::File,
                IoError::dos(DosError::AccessDenied, DosError::SharingViolation)},
        Mapping{"AccessDenied", ERROR_ACCESS_DENIED, Win32Context::File, IoError::dos(DosError::AccessDenied)},
        Mapping{"DiskFullAtACreateIsNoDirectoryEntry", ERROR_DISK_FULL, Win32Context::File,
                IoError::dos(DosError::AccessDenied, DosError::CannotMakeDirectoryEntry)},
        // The write itself ends short before asking here: what is left is
        // data the system took and could not store, at the flush.
        Mapping{"DiskFullAtAFlushIsAWriteFault", ERROR_HANDLE_DISK_FULL, Win32Context::Write,
                IoError::device_error(DeviceError::WriteFault)},
        Mapping{"MissingFileOfTheDrivesRootIsAVanishedCard", ERROR_FILE_NOT_FOUND, Win32Context::Root,
                IoError::device_error(DeviceError::NotReady)},
        Mapping{"UnmappedCodeOpeningAFileIsAccessDenied", ERROR_INVALID_FUNCTION, Win32Context::File,
                IoError::dos(DosError::AccessDenied)},
        Mapping{"UnmappedCodeInAWriteIsAGeneralFailure", ERROR_NOT_ENOUGH_MEMORY, Win32Context::Write,
                IoError::device_error(DeviceError::GeneralFailure)}),
    [](const auto& info) { return info.param.name; });

TEST(Win32SectorStatus, IsWriteProtectedNotReadyOrAnError) {
    EXPECT_EQ(sector_status_from_win32(ERROR_WRITE_PROTECT), SectorStatus::WriteProtected);
    EXPECT_EQ(sector_status_from_win32(ERROR_NOT_READY), SectorStatus::NotReady);
    EXPECT_EQ(sector_status_from_win32(ERROR_NO_MEDIA_IN_DRIVE), SectorStatus::NotReady);
    EXPECT_EQ(sector_status_from_win32(ERROR_CRC), SectorStatus::Error);
    EXPECT_EQ(sector_status_from_win32(ERROR_SHARING_VIOLATION), SectorStatus::Error);
}

}  // namespace
}  // namespace pc::windows
