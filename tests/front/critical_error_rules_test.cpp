#include "front/critical_error_rules.h"

#include <gtest/gtest.h>

#include "front/failure.h"

namespace {

using pc::CriticalError;
using pc::DeviceError;
using pc::DosError;

struct Case {
    const char* what;
    DeviceError code;
    bool disk;
    uint16_t attribute;
    std::optional<DosError> extended;
    uint8_t failure;
};

CriticalError error_of(const Case& c) {
    CriticalError error;
    error.code = c.code;
    error.disk = c.disk;
    error.device_attribute = c.attribute;
    return error;
}

TEST(CriticalErrorRules, FirstRuleThatFitsDecides) {
    const Case cases[] = {
        {"sharing violation beats the code", DeviceError::NotReady, true, 0, DosError::SharingViolation, 70},
        {"lock violation", DeviceError::GeneralFailure, true, 0, DosError::LockViolation, 70},
        {"write protected", DeviceError::WriteProtected, true, 0, DosError::WriteProtected, 70},
        {"write protected on DOS 2", DeviceError::WriteProtected, true, 0, std::nullopt, 70},
        {"unknown unit", DeviceError::UnknownUnit, true, 0, std::nullopt, 68},
        {"out of paper", DeviceError::OutOfPaper, false, 0xA0C0, std::nullopt, 27},
        {"write fault", DeviceError::WriteFault, true, 0, std::nullopt, 25},
        {"disk not ready", DeviceError::NotReady, true, 0, DosError::NotReady, 71},
        {"unknown media", DeviceError::UnknownMedia, true, 0, std::nullopt, 72},
        {"other disk error", DeviceError::SectorNotFound, true, 0, std::nullopt, 57},
        {"general failure on a disk", DeviceError::GeneralFailure, true, 0, std::nullopt, 57},
        {"device with bit 7, not ready", DeviceError::NotReady, false, 0x8080, std::nullopt, 24},
        {"device with bit 7, other", DeviceError::GeneralFailure, false, 0x8080, std::nullopt, 57},
        {"device without bit 7 counts as a disk", DeviceError::NotReady, false, 0x8000, std::nullopt, 71},
        {"device without bit 7, unknown media", DeviceError::UnknownMedia, false, 0x8000, std::nullopt, 72},
    };
    for (const Case& c : cases)
        EXPECT_EQ(front::failure_for_critical_error(error_of(c), c.extended), c.failure) << c.what;
}

TEST(CriticalErrorRules, OnlyMediumFailuresLetGoOfTheDataFile) {
    for (unsigned n = 1; n < 256; ++n) {
        const bool expected = n == 70 || n == 71 || n == 72 || n == 57;
        EXPECT_EQ(front::releases_data_file(static_cast<uint8_t>(n)), expected) << n;
    }
}

}  // namespace
