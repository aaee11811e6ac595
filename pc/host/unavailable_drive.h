#pragma once
// A drive letter whose medium cannot be used: no card in the drive (not
// ready), a card that the host holds for itself (a mounted block device), or
// a medium that holds no volume. Every request gets the same device error,
// so the user meets it as a critical error at the first request; a disk
// reset finds nothing to write and succeeds.

#include "pc/dos/drive.h"

namespace pc::host {

class UnavailableDrive final : public Drive {
public:
    explicit UnavailableDrive(IoError answer = IoError::device_error(DeviceError::NotReady));

    IoStatus check_directory(const DosPath& path) override;
    IoResult<std::unique_ptr<OpenFile>> open(const DosPath& path, OpenAccess access) override;
    IoResult<std::unique_ptr<OpenFile>> create(const DosPath& path, uint8_t attributes) override;
    IoStatus flush() override;

private:
    IoError answer_;
};

// A block device in use by the host (mounted): a sharing violation.
IoError device_in_use();

}  // namespace pc::host
