/*
 * Maps a DOS critical error to a failure number by rules tried in order, the extended error first,
 * then certain device codes, then the kind of device, and tells which failures make the data file
 * channel let go.
 */
#include "front/critical_error_rules.h"

#include "front/failure.h"

namespace front {

namespace {

// Character devices whose driver header has bit 7 of the attribute word set.
constexpr uint16_t timeout_device_bit = 0x0080;

}  // namespace

uint8_t failure_for_critical_error(const pc::CriticalError& error, std::optional<pc::DosError> extended) {
    using pc::DeviceError;
    // An empty extended error equals neither code, so the device's own error decides then.
    if (extended == pc::DosError::SharingViolation || extended == pc::DosError::LockViolation)
        return failure::PermissionDenied;
    switch (error.code) {
    case DeviceError::WriteProtected: return failure::PermissionDenied;
    case DeviceError::UnknownUnit: return failure::DeviceUnavailable;
    case DeviceError::OutOfPaper: return failure::OutOfPaper;
    case DeviceError::WriteFault: return failure::DeviceFault;
    default: break;
    }
    const bool timeout_device = !error.disk && (error.device_attribute & timeout_device_bit);
    // A character device with bit 7 set that is not ready gives DeviceTimeout; without the bit it
    // goes on to the switch below and gives DiskNotReady.
    if (timeout_device)
        return error.code == DeviceError::NotReady ? failure::DeviceTimeout : failure::DeviceIoError;
    switch (error.code) {
    case DeviceError::NotReady: return failure::DiskNotReady;
    case DeviceError::UnknownMedia: return failure::DiskMediaError;
    default: return failure::DeviceIoError;
    }
}

bool releases_data_file(uint8_t failure_number) {
    switch (failure_number) {
    case failure::PermissionDenied:
    case failure::DiskNotReady:
    case failure::DiskMediaError:
    case failure::DeviceIoError: return true;
    default: return false;
    }
}

}  // namespace front
