#pragma once
// A card's image file or block device as the host has opened it: bytes read
// and written at offsets, which the image device (image_device.h) turns
// into sectors. Each face implements it with its own file API
// (pc/posix/card_file.h). The file holds the card's lock for its life.

#include <cstddef>
#include <cstdint>
#include <span>

#include "pc/base/sector_device.h"

namespace pc::host {

class HostFile {
public:
    virtual ~HostFile() = default;
    // Its length in bytes, as it was opened.
    virtual uint64_t size() const = 0;
    // Opened for reading only: the card is write-protected.
    virtual bool read_only() const = 0;
    // All of `data` from byte `offset` on; an end of file before its end is an Error.
    virtual SectorStatus read_at(uint64_t offset, std::span<uint8_t> data) = 0;
    virtual SectorStatus write_at(uint64_t offset, std::span<const uint8_t> data) = 0;
    // Makes what was written durable.
    virtual SectorStatus sync() = 0;
    // The most that one write should carry: the runs of contiguous sectors
    // that the image device gathers for it.
    virtual size_t run_bytes() const { return default_run_bytes; }

    static constexpr size_t default_run_bytes = 512 * 1024;
};

}  // namespace pc::host
