#pragma once
// A sector device in front of a memory card that fails chosen requests, as
// a worn or pulled card does.

#include <cstdint>
#include <optional>

#include "pc/tools/memory_device.h"

namespace pc::fat::testing {

class FaultyDevice final : public SectorDevice {
public:
    explicit FaultyDevice(MemoryDevice& medium) : medium_(medium) {}

    uint64_t sector_count() const override { return medium_.sector_count(); }
    bool read_only() const override { return medium_.read_only(); }
    SectorStatus read(uint64_t first, std::span<uint8_t> data) override {
        if (read_answer)
            return *read_answer;
        return medium_.read(first, data);
    }
    SectorStatus write(uint64_t first, std::span<const uint8_t> data) override {
        ++writes_seen;
        if (write_answer && writes_seen >= fail_from_write && writes_seen < fail_from_write + failing_writes)
            return *write_answer;
        return medium_.write(first, data);
    }
    SectorStatus sync() override { return medium_.sync(); }

    // Every read answers this, when set.
    std::optional<SectorStatus> read_answer;
    // Writes number fail_from_write (1 = the next) and the next
    // failing_writes - 1 answer write_answer, when set.
    std::optional<SectorStatus> write_answer;
    uint64_t fail_from_write = 1;
    uint64_t failing_writes = 1;
    uint64_t writes_seen = 0;

    void fail_writes(SectorStatus answer, uint64_t from_next, uint64_t count = 1) {
        write_answer = answer;
        fail_from_write = writes_seen + from_next;
        failing_writes = count;
    }

private:
    MemoryDevice& medium_;
};

}  // namespace pc::fat::testing
