#pragma once
// What the kernel keeps files on: a drive. A FAT volume on a sector device
// and a host directory both implement it. Paths reach a drive already
// resolved by the kernel: a list of upper-case 8.3 names from its root.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pc/base/constant_bytes.h"
#include "pc/base/io_error.h"

namespace pc::inline dos {

using DosPath = std::vector<std::string>;  // {"CARDS", "DATA.FIL"}; empty = the root

namespace attribute {
inline constexpr uint8_t ReadOnly = 0x01;
inline constexpr uint8_t Hidden = 0x02;
inline constexpr uint8_t System = 0x04;
inline constexpr uint8_t VolumeLabel = 0x08;
inline constexpr uint8_t Directory = 0x10;
inline constexpr uint8_t Archive = 0x20;
}  // namespace attribute

class OpenFile {
public:
    virtual ~OpenFile() = default;
    virtual uint32_t size() const = 0;
    // Writes at `offset` what fits; a full medium gives a short count, not an error.
    virtual IoResult<uint32_t> write(uint32_t offset, std::span<const uint8_t> data) = 0;
    // The same for bytes of a constant, which the medium below may keep as
    // they are (see SectorDevice::write_constant).
    virtual IoResult<uint32_t> write_constant(uint32_t offset, ConstantBytes data) {
        return write(offset, data.bytes());
    }
    virtual IoResult<uint32_t> read(uint32_t offset, std::span<uint8_t> data) = 0;
    // Sets the length, freeing clusters past it or growing the file (DOS's
    // write of 0 bytes at the file pointer).
    virtual IoStatus set_size(uint32_t length) = 0;
    // Records the directory entry (size, date) and lets go of the file. Called
    // once; the object is spent afterwards, whatever the answer.
    virtual IoStatus close() = 0;
};

enum class OpenAccess : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };

class Drive {
public:
    virtual ~Drive() = default;
    // Whether `path` names a directory (the kernel's test for a current directory).
    virtual IoStatus check_directory(const DosPath& path) = 0;
    // An existing file. A directory, a volume label or (for writing) a
    // read-only file is access denied; a missing one file or path not found.
    virtual IoResult<std::unique_ptr<OpenFile>> open(const DosPath& path, OpenAccess access) = 0;
    // A new file of length 0, or an existing file cut to 0 (DOS's create).
    virtual IoResult<std::unique_ptr<OpenFile>> create(const DosPath& path, uint8_t attributes) = 0;
    // Disk reset: write back whatever is cached.
    virtual IoStatus flush() = 0;
};

}  // namespace pc::dos
