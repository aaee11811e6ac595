#pragma once
// Which failure a critical error becomes, and whether that failure lets go
// of the data file. The first rule that fits decides.

#include <cstdint>
#include <optional>

#include "pc/base/device_error.h"
#include "pc/base/dos_error.h"

namespace front {

// `extended` is the extended error where DOS has one (3.0 and later).
uint8_t failure_for_critical_error(const pc::CriticalError& error, std::optional<pc::DosError> extended);

// Failures that close a closing channel and drop an open in progress.
bool releases_data_file(uint8_t failure_number);

}  // namespace front
