#pragma once
// Bytes at an address that direct I/O to a block device takes (a multiple
// of 4096), so that a run of sectors goes to the card from where it was
// gathered.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace pc::host {

class AlignedBuffer {
public:
    static constexpr size_t alignment = 4096;

    // `size` bytes, not set.
    explicit AlignedBuffer(size_t size) : bytes_(new (std::align_val_t{alignment}) uint8_t[size]), size_(size) {}

    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }

private:
    struct Free {
        void operator()(uint8_t* bytes) const { ::operator delete[](bytes, std::align_val_t{alignment}); }
    };
    std::unique_ptr<uint8_t[], Free> bytes_;
    size_t size_;
};

}  // namespace pc::host
