/*
 * Passes sector requests to the inner device unless the shared MediumFaults say otherwise. A
 * removed medium is tested first, so it hides the other faults, and requests refused for a
 * standing fault do not advance the counters. A struck write goes through strike, which may switch
 * on a lasting fault for later requests.
 */
#include "pc/sim/faulty_device.h"

#include "pc/base/unexamined.h"

namespace pc::sim {

SectorStatus FaultyDevice::read(uint64_t first, std::span<uint8_t> data) {
    if (faults_->removed)
        return SectorStatus::NotReady;
    if (faults_->unreadable || ++faults_->reads == faults_->fail_read_number)
        return SectorStatus::Error;
    return inner_->read(first, data);
}

SectorStatus FaultyDevice::write(uint64_t first, std::span<const uint8_t> data) {
    if (faults_->removed)
        return SectorStatus::NotReady;
    if (read_only())
        return SectorStatus::WriteProtected;
    const uint64_t sectors = data.size() / sector_size;
    for (uint64_t i = 0; i < sectors; ++i) {
        // With sector_writes at 2 and fail_write_number 5, a four-sector write strikes at i = 2:
        // two sectors go to the inner device, the last two do not.
        if (++faults_->sector_writes == faults_->fail_write_number) {
            // The sectors before the bad one are written, as a real medium would.
            if (i > 0)
                made_for_its_effect(inner_->write(first, data.first(i * sector_size)));
            return strike();
        }
    }
    return inner_->write(first, data);
}

SectorStatus FaultyDevice::strike() {
    if (faults_->fail_with == SectorStatus::NotReady)
        faults_->removed = true;
    if (faults_->fail_with == SectorStatus::WriteProtected)
        faults_->write_protected = true;
    return faults_->fail_with;
}

SectorStatus FaultyDevice::sync() {
    if (faults_->removed)
        return SectorStatus::NotReady;
    return inner_->sync();
}

}  // namespace pc::sim
