/*
 * Gives failure numbers their texts and throws failures as exceptions. raise takes the call site
 * last stored by enter_statement and hashes it into a 16-bit offset, so two sites can share one.
 */
#include "front/failure.h"

#include <string_view>

namespace front {

std::string_view failure_text(uint16_t number) {
    switch (number) {
    case failure::IllegalFunctionCall: return "Illegal function call";
    case failure::Overflow: return "Overflow";
    case failure::DivisionByZero: return "Division by zero";
    case failure::DeviceTimeout: return "Device timeout";
    case failure::DeviceFault: return "Device fault";
    case failure::OutOfPaper: return "Out of paper";
    case failure::FileNotFound: return "File not found";
    case failure::DeviceIoError: return "Device I/O error";
    case failure::DiskFull: return "Disk full";
    case failure::BadRecordNumber: return "Bad record number";
    case failure::TooManyFiles: return "Too many files";
    case failure::DeviceUnavailable: return "Device unavailable";
    case failure::PermissionDenied: return "Permission denied";
    case failure::DiskNotReady: return "Disk not ready";
    case failure::DiskMediaError: return "Disk-media error";
    case failure::PathFileAccessError: return "Path/File access error";
    case failure::PathNotFound: return "Path not found";
    default: return "Unprintable error";
    }
}

uint16_t statement_offset(const std::source_location& site) {
    // FNV-1a over the file's base name, the line and the column.
    std::string_view file = site.file_name();
    // Directories stay out of the hash; a name without a slash is used whole.
    if (const size_t slash = file.find_last_of('/'); slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
    uint32_t hash = 2166136261u;
    auto mix = [&hash](uint32_t byte) {
        hash ^= byte & 0xFF;
        hash *= 16777619u;
    };
    for (char c : file)
        mix(static_cast<uint8_t>(c));
    for (uint32_t value : {site.line(), site.column()})
        for (int shift = 0; shift < 32; shift += 8)
            mix(value >> shift);
    // Folds the upper half into the lower so that all 32 bits count: 12345678h gives 444Ch.
    return static_cast<uint16_t>(hash ^ (hash >> 16));
}

void Failures::raise(uint8_t number) {
    // Stored before the throw, so number() still gives it once the exception is handled, until
    // clear or the next raise.
    number_ = number;
    throw Failure{number, StatementAddress{segment_, statement_offset(site_)}};
}

}  // namespace front
