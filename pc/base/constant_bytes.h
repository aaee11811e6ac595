#pragma once
// Bytes that stay where they are, unchanged, until the program ends: a
// constant of the program. A device that keeps a copy of written bytes may
// keep the copy it made the last time the same constant came to the same
// place, instead of copying it again.

#include <cstddef>
#include <cstdint>
#include <span>

namespace pc::inline base {

class ConstantBytes {
public:
    // The caller vouches that `bytes` stay where they are, unchanged, as long
    // as the devices that are handed them live: a constant in static storage.
    static ConstantBytes vouched(std::span<const uint8_t> bytes) { return ConstantBytes(bytes); }

    std::span<const uint8_t> bytes() const { return bytes_; }
    size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }

private:
    explicit ConstantBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::span<const uint8_t> bytes_;
};

}  // namespace pc::base
