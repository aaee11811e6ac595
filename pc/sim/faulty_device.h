#pragma once
// A sector device with faults a test can switch: write protection, no
// medium, sectors that cannot be read, a fault at the n-th sector write (a
// media error, or the card pulled out or its write-protect switch slid on
// right there), a media error at the n-th read. The test keeps the controls and the inner device's bytes
// after the drive has taken it.

#include <cstdint>
#include <memory>

#include "pc/base/sector_device.h"

namespace pc::sim {

struct MediumFaults {
    bool write_protected = false;
    bool removed = false;
    bool unreadable = false;         // every read answers a media error, as a worn card's
    uint64_t fail_write_number = 0;  // the n-th sector write the device serves (1 = its first); 0 = none
    // What the struck write answers. NotReady also takes the card out and
    // WriteProtected also sets the protection, so that every later request
    // meets them (until the test puts them back): a card pulled out (or a
    // power cut) in the middle of a write.
    SectorStatus fail_with = SectorStatus::Error;
    uint64_t sector_writes = 0;      // sector writes served so far
    uint64_t fail_read_number = 0;   // the n-th read the device serves (1 = its first) is a media error; 0 = none
    uint64_t reads = 0;              // reads served so far

    // The next sector write answers `answer`, as above.
    void fail_next_write(SectorStatus answer) {
        fail_write_number = sector_writes + 1;
        fail_with = answer;
    }
};

class FaultyDevice final : public SectorDevice {
public:
    FaultyDevice(std::shared_ptr<SectorDevice> inner, std::shared_ptr<MediumFaults> faults)
        : inner_(std::move(inner)), faults_(std::move(faults)) {}

    uint64_t sector_count() const override { return inner_->sector_count(); }
    bool read_only() const override { return faults_->write_protected || inner_->read_only(); }
    SectorStatus read(uint64_t first, std::span<uint8_t> data) override;
    SectorStatus write(uint64_t first, std::span<const uint8_t> data) override;
    SectorStatus sync() override;

private:
    SectorStatus strike();

    std::shared_ptr<SectorDevice> inner_;
    std::shared_ptr<MediumFaults> faults_;
};

}  // namespace pc::sim
