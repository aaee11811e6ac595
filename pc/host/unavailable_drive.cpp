#include "pc/host/unavailable_drive.h"

namespace pc::host {

UnavailableDrive::UnavailableDrive(IoError answer) : answer_(answer) {}

IoStatus UnavailableDrive::check_directory(const DosPath&) { return unexpected(answer_); }

IoResult<std::unique_ptr<OpenFile>> UnavailableDrive::open(const DosPath&, OpenAccess) {
    return unexpected(answer_);
}

IoResult<std::unique_ptr<OpenFile>> UnavailableDrive::create(const DosPath&, uint8_t) {
    return unexpected(answer_);
}

// Nothing was ever cached for this drive, so a disk reset has nothing to write.
IoStatus UnavailableDrive::flush() { return Done{}; }

IoError device_in_use() {
    return IoError::device_error(DeviceError::GeneralFailure, DosError::SharingViolation);
}

}  // namespace pc::host
