/*
 * Maps a failed sector read or write to a device error; a status without a case of its own becomes
 * the plain read or write fault.
 */
#include "pc/fat/device_status.h"

namespace pc::fat {

IoError read_failure(SectorStatus status) {
    return IoError::device_error(status == SectorStatus::NotReady ? DeviceError::NotReady : DeviceError::ReadFault);
}

IoError write_failure(SectorStatus status) {
    switch (status) {
    case SectorStatus::WriteProtected:
        return IoError::device_error(DeviceError::WriteProtected);
    case SectorStatus::NotReady:
        return IoError::device_error(DeviceError::NotReady);
    default:
        return IoError::device_error(DeviceError::WriteFault);
    }
}

}  // namespace pc::fat
