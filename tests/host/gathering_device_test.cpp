// The gathering device: runs of contiguous sector writes go below as one
// write, in the order they were made, and whatever reads, syncs or ends the
// device sees them there first.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pc/fat/fat_drive.h"
#include "pc/fat/geometry.h"
#include "pc/host/gathering_device.h"
#include "pc/posix/card_file.h"
#include "pc/tools/card_files.h"
#include "pc/tools/check.h"
#include "pc/tools/format.h"
#include "pc/tools/memory_device.h"
#include "scratch.h"
#include "tests/support/host_file.h"
#include "tests/support/scratch_dir.h"

namespace pc::host {
namespace {

// A device in memory that logs every request it serves.
class LoggingDevice final : public SectorDevice {
public:
    struct Write {
        uint64_t first;
        uint64_t sectors;
        bool operator==(const Write&) const = default;
    };

    explicit LoggingDevice(uint64_t sectors) : bytes(sectors * sector_size, 0) {}

    uint64_t sector_count() const override { return bytes.size() / sector_size; }
    bool read_only() const override { return protect; }
    SectorStatus read(uint64_t first, std::span<uint8_t> data) override {
        ++reads;
        std::memcpy(data.data(), bytes.data() + first * sector_size, data.size());
        return SectorStatus::Ok;
    }
    SectorStatus write(uint64_t first, std::span<const uint8_t> data) override {
        log->push_back({first, data.size() / sector_size});
        if (fail_writes_with != SectorStatus::Ok)
            return fail_writes_with;
        const uint64_t stored = std::min<uint64_t>(data.size() / sector_size, room > first ? room - first : 0);
        std::memcpy(bytes.data() + first * sector_size, data.data(), stored * sector_size);
        return stored * sector_size == data.size() ? SectorStatus::Ok : SectorStatus::Error;
    }
    SectorStatus flush() override {
        ++flushes;
        return SectorStatus::Ok;
    }
    SectorStatus sync() override {
        ++syncs;
        if (failing_syncs > 0) {
            --failing_syncs;
            return SectorStatus::Error;
        }
        return SectorStatus::Ok;
    }

    std::vector<Write>& writes() { return *log; }

    std::vector<uint8_t> bytes;
    // Kept by whoever wants to see it after the device is gone.
    std::shared_ptr<std::vector<Write>> log = std::make_shared<std::vector<Write>>();
    int reads = 0;
    int flushes = 0;
    int syncs = 0;
    bool protect = false;
    SectorStatus fail_writes_with = SectorStatus::Ok;
    // Sectors from `room` on cannot be stored, as on a host file system
    // that is full: a write that reaches them stores what lies before.
    uint64_t room = UINT64_MAX;
    int failing_syncs = 0;  // the next syncs that fail, as a device's I/O error does
};

std::vector<uint8_t> sectors_of(uint8_t fill, size_t count = 1) { return std::vector<uint8_t>(count * 512, fill); }

struct Fixture {
    explicit Fixture(size_t run_bytes = 4 * 512, uint64_t sectors = 64) {
        auto device = std::make_unique<LoggingDevice>(sectors);
        below = device.get();
        gathering = std::make_unique<GatheringDevice>(std::move(device), run_bytes);
    }
    LoggingDevice* below;
    std::unique_ptr<GatheringDevice> gathering;
};

TEST(GatheringDevice, ContiguousWritesGoBelowAsOneWrite) {
    Fixture f;
    for (uint8_t i = 0; i < 3; ++i)
        ASSERT_EQ(f.gathering->write(10 + i, sectors_of(0xA0 + i)), SectorStatus::Ok);
    EXPECT_TRUE(f.below->writes().empty());
    ASSERT_EQ(f.gathering->flush(), SectorStatus::Ok);
    EXPECT_EQ(f.below->writes(), (std::vector<LoggingDevice::Write>{{10, 3}}));
    EXPECT_EQ(f.below->flushes, 1);
    for (uint8_t i = 0; i < 3; ++i)
        EXPECT_EQ(f.below->bytes[(10 + i) * 512 + 511], 0xA0 + i);
}

// Each way a run leaves: after two written sectors (4 and 5), `then` runs,
// and the run is below or still held.
TEST(GatheringDevice, WhatSendsTheRunOut) {
    struct Case {
        std::string name;
        std::function<void(SectorDevice&)> then;
        bool sent;
    };
    const std::vector<Case> cases = {
        {"a write elsewhere", [](SectorDevice& d) { (void)d.write(20, sectors_of(1)); }, true},
        {"a write going on", [](SectorDevice& d) { (void)d.write(6, sectors_of(1)); }, false},
        {"a write going on past the run's room",
         [](SectorDevice& d) { (void)d.write(6, sectors_of(1, 3)); }, true},
        {"a write of a sector already held", [](SectorDevice& d) { (void)d.write(5, sectors_of(1)); }, true},
        {"a read of a held sector",
         [](SectorDevice& d) {
             std::vector<uint8_t> two(1024);
             (void)d.read(5, two);
         },
         true},
        {"a read elsewhere",
         [](SectorDevice& d) {
             std::vector<uint8_t> two(1024);
             (void)d.read(6, two);
         },
         false},
        {"flush", [](SectorDevice& d) { (void)d.flush(); }, true},
        {"sync", [](SectorDevice& d) { (void)d.sync(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_EQ(f.gathering->write(4, sectors_of(0x44)), SectorStatus::Ok);
        ASSERT_EQ(f.gathering->write(5, sectors_of(0x55)), SectorStatus::Ok);
        c.then(*f.gathering);
        const bool sent = !f.below->writes().empty() && f.below->writes().front() == LoggingDevice::Write{4, 2};
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(f.below->bytes[5 * 512], c.sent ? 0x55 : 0);
    }
}

// A fill's order: data, then the FAT, then the directory entry. Power cut
// at any point, the medium never has a FAT ahead of its data.
TEST(GatheringDevice, WritesReachTheDeviceInTheOrderTheyWereMade) {
    Fixture f;
    ASSERT_EQ(f.gathering->write(30, sectors_of(0xDA)), SectorStatus::Ok);
    ASSERT_EQ(f.gathering->write(31, sectors_of(0xDA)), SectorStatus::Ok);
    ASSERT_EQ(f.gathering->write(2, sectors_of(0xFA)), SectorStatus::Ok);
    ASSERT_EQ(f.gathering->write(12, sectors_of(0xFA)), SectorStatus::Ok);
    ASSERT_EQ(f.gathering->write(22, sectors_of(0xD1)), SectorStatus::Ok);
    ASSERT_EQ(f.gathering->sync(), SectorStatus::Ok);
    EXPECT_EQ(f.below->writes(), (std::vector<LoggingDevice::Write>{{30, 2}, {2, 1}, {12, 1}, {22, 1}}));
    EXPECT_EQ(f.below->syncs, 1);
    ASSERT_EQ(f.gathering->write(40, sectors_of(0x40)), SectorStatus::Ok);
    const std::shared_ptr<std::vector<LoggingDevice::Write>> log = f.below->log;
    f.gathering.reset();
    EXPECT_EQ(log->back(), (LoggingDevice::Write{40, 1}));
}

TEST(GatheringDevice, AFailedRunIsTheAnswerOfTheRequestThatSentIt) {
    Fixture f;
    ASSERT_EQ(f.gathering->write(8, sectors_of(0x88)), SectorStatus::Ok);
    f.below->fail_writes_with = SectorStatus::NotReady;  // the card pulled out
    EXPECT_EQ(f.gathering->write(20, sectors_of(0x20)), SectorStatus::NotReady);
    EXPECT_EQ(f.below->writes(), (std::vector<LoggingDevice::Write>{{8, 1}}));
    // The run is gone with its failure; the request can be made again.
    f.below->fail_writes_with = SectorStatus::Ok;
    ASSERT_EQ(f.gathering->write(20, sectors_of(0x20)), SectorStatus::Ok);
    ASSERT_EQ(f.gathering->flush(), SectorStatus::Ok);
    EXPECT_EQ(f.below->writes().back(), (LoggingDevice::Write{20, 1}));
    EXPECT_EQ(f.below->bytes[8 * 512], 0);
}

TEST(GatheringDevice, RefusesAtOnceWhatTheDeviceWouldRefuse) {
    Fixture f;
    EXPECT_EQ(f.gathering->write(64, sectors_of(1)), SectorStatus::Error);
    EXPECT_EQ(f.gathering->write(63, sectors_of(1, 2)), SectorStatus::Error);
    EXPECT_EQ(f.gathering->write(3, std::vector<uint8_t>(100)), SectorStatus::Error);
    f.below->protect = true;
    EXPECT_TRUE(f.gathering->read_only());
    EXPECT_EQ(f.gathering->write(3, sectors_of(1)), SectorStatus::WriteProtected);
    EXPECT_EQ(f.gathering->flush(), SectorStatus::Ok);
    EXPECT_TRUE(f.below->writes().empty());
}

TEST(GatheringDevice, AWriteLargerThanARunGoesBelowWhole) {
    Fixture f(2 * 512);
    ASSERT_EQ(f.gathering->write(1, sectors_of(1)), SectorStatus::Ok);
    ASSERT_EQ(f.gathering->write(2, sectors_of(2, 3)), SectorStatus::Ok);
    EXPECT_EQ(f.below->writes(), (std::vector<LoggingDevice::Write>{{1, 1}, {2, 3}}));
}

// The bytes of a write are the device's once it has answered: a caller
// that reuses its buffer changes nothing that the run holds.
TEST(GatheringDevice, ARunHoldsTheBytesAsTheyWereWhenWritten) {
    Fixture f;
    std::vector<uint8_t> reused = sectors_of(0x11);
    ASSERT_EQ(f.gathering->write(10, reused), SectorStatus::Ok);
    std::fill(reused.begin(), reused.end(), 0x22);
    ASSERT_EQ(f.gathering->write(11, reused), SectorStatus::Ok);
    ASSERT_EQ(f.gathering->flush(), SectorStatus::Ok);
    EXPECT_EQ(f.below->writes(), (std::vector<LoggingDevice::Write>{{10, 2}}));
    EXPECT_EQ(f.below->bytes[10 * 512 + 511], 0x11);
    EXPECT_EQ(f.below->bytes[11 * 512], 0x22);
}

// Constants in static storage, as a program's are: two of one sector and
// one of two sectors.
constexpr std::array<uint8_t, 512> constant_a = [] {
    std::array<uint8_t, 512> bytes{};
    bytes.fill(0xA1);
    return bytes;
}();
constexpr std::array<uint8_t, 512> constant_b = [] {
    std::array<uint8_t, 512> bytes{};
    bytes.fill(0xB2);
    return bytes;
}();
constexpr std::array<uint8_t, 1024> constant_c = [] {
    std::array<uint8_t, 1024> bytes{};
    std::fill(bytes.begin(), bytes.begin() + 512, 0xC3);
    std::fill(bytes.begin() + 512, bytes.end(), 0xC4);
    return bytes;
}();

// A run's room that held a constant's copy holds whatever was written last
// at each place: ordinary bytes, another constant, another part of one, in
// runs that start at other sectors. What the device below receives is
// what an ordinary write of each would have left.
TEST(GatheringDevice, AConstantComingBackIsWhatWasWritten) {
    struct Step {
        uint64_t sector;
        const uint8_t* constant;  // none: an ordinary sector of `fill`
        size_t bytes;
        uint8_t fill;
        bool flush_after;
    };
    auto constant = [](uint64_t sector, const auto& bytes, size_t offset = 0, size_t size = 512) {
        return Step{sector, bytes.data() + offset, size, 0, false};
    };
    auto ordinary = [](uint64_t sector, uint8_t fill) { return Step{sector, nullptr, 512, fill, false}; };
    auto flushed = [](Step step) {
        step.flush_after = true;
        return step;
    };
    struct Case {
        std::string name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"an ordinary sector where the constant was",
         {constant(10, constant_a), flushed(constant(11, constant_a)), ordinary(20, 0x20),
          flushed(constant(21, constant_a)), constant(30, constant_a), flushed(constant(31, constant_a))}},
        {"another constant where one was",
         {flushed(constant(10, constant_a)), flushed(constant(20, constant_b)), flushed(constant(30, constant_a))}},
        {"the parts of a constant of two sectors",
         {flushed(constant(10, constant_c, 0, 1024)), flushed(constant(20, constant_c, 512)),
          constant(30, constant_c, 512), flushed(constant(31, constant_c, 0)),
          flushed(constant(40, constant_c, 0, 1024))}},
        {"a run cut short by a write elsewhere",
         {constant(10, constant_a), constant(11, constant_b), ordinary(50, 0x50), constant(12, constant_b),
          constant(13, constant_a), flushed(constant(14, constant_a))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        std::vector<uint8_t> expected(64 * 512, 0);
        for (const Step& step : c.steps) {
            const std::vector<uint8_t> ordinary_bytes = sectors_of(step.fill);
            const std::span<const uint8_t> bytes =
                step.constant ? std::span(step.constant, step.bytes) : std::span<const uint8_t>(ordinary_bytes);
            const SectorStatus status = step.constant
                                            ? f.gathering->write_constant(step.sector, ConstantBytes::vouched(bytes))
                                            : f.gathering->write(step.sector, bytes);
            ASSERT_EQ(status, SectorStatus::Ok);
            std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<ptrdiff_t>(step.sector * 512));
            if (step.flush_after) {
                ASSERT_EQ(f.gathering->flush(), SectorStatus::Ok);
            }
        }
        ASSERT_EQ(f.gathering->flush(), SectorStatus::Ok);
        for (uint64_t sector = 0; sector < 64; ++sector) {
            EXPECT_TRUE(std::equal(expected.begin() + static_cast<ptrdiff_t>(sector * 512),
                                   expected.begin() + static_cast<ptrdiff_t>((sector + 1) * 512),
                                   f.below->bytes.begin() + static_cast<ptrdiff_t>(sector * 512)))
                << "sector " << sector;
        }
    }
}

// A FAT drive on top: a file's blocks go out as one run before the FAT,
// and the close, whose directory entry sends out all that was held back,
// hears of a failure of it.
struct FatCard {
    explicit FatCard(size_t run_bytes = 64 * 1024) : f(run_bytes, 128) {
        tools::FormatOptions options;
        options.bytes = 128 * 512;
        options.type = fat::FatType::Fat12;
        options.sectors_per_cluster = 1;
        EXPECT_TRUE(tools::format_volume(*f.gathering, options));
        EXPECT_EQ(f.gathering->flush(), SectorStatus::Ok);
        f.below->writes().clear();
        below = f.below;
        drive = fat::make_fat_drive(std::move(f.gathering), [] { return DosDateTime{}; });
    }
    Fixture f;
    LoggingDevice* below;
    std::unique_ptr<Drive> drive;
};

TEST(GatheringDevice, AFatFileGoesOutAsDataThenFatThenEntry) {
    FatCard card;
    auto file = card.drive->create({"DATA.FIL"}, 0);
    ASSERT_TRUE(file.ok());
    const std::vector<uint8_t> block(512, ' ');
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ((*file)->write((*file)->size(), block).value(), 512u);
    // The new entry went out at the create; the blocks are held.
    ASSERT_EQ(card.below->writes().size(), 1u);
    const LoggingDevice::Write entry = card.below->writes().front();
    ASSERT_TRUE((*file)->close().ok());
    const std::vector<LoggingDevice::Write>& writes = card.below->writes();
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(writes[1].sectors, 3u);  // the data, in one write
    // Then the two one-sector FAT copies and the directory, which lie side
    // by side on this card: one more run.
    std::vector<uint64_t> after_data;
    for (size_t i = 2; i < writes.size(); ++i)
        for (uint64_t sector = writes[i].first; sector < writes[i].first + writes[i].sectors; ++sector)
            after_data.push_back(sector);
    EXPECT_EQ(after_data, (std::vector<uint64_t>{1, 2, entry.first}));
}

TEST(GatheringDevice, ACloseHearsOfAFailureOfWhatWasHeldBack) {
    FatCard card;
    auto file = card.drive->create({"DATA.FIL"}, 0);
    ASSERT_TRUE(file.ok());
    ASSERT_EQ((*file)->write(0, std::vector<uint8_t>(1024, ' ')).value(), 1024u);
    card.below->fail_writes_with = SectorStatus::NotReady;
    const IoStatus closed = (*file)->close();
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.error(), IoError::device_error(DeviceError::NotReady));
}

// What the host did not store never counts as the file's: a run of held
// blocks that it refused (heard of at a later write, or at the close), or
// blocks whose sync failed. The close cuts the file back to the blocks
// before them, then records it; the card is clean and the file holds
// nothing but its blocks.
TEST(GatheringDevice, WhatTheHostDidNotStoreIsCutOffTheFileAtItsClose) {
    struct Case {
        std::string name;
        int blocks;           // written one at a time, as long as they are taken
        int room_in_blocks;   // data sectors the host stores, from the first
        int failing_syncs;
        int taken;            // blocks whose writes were answered
        bool close_ok;
        int kept;             // blocks in the file after its close
    };
    const std::vector<Case> cases = {
        {"a held run refused when a write sends it out", 10, 6, 0, 8, true, 4},
        {"a held run refused when the close sends it out", 6, 5, 0, 6, false, 4},
        {"the sync fails", 3, 128, 1, 3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FatCard card(4 * 512);
        const uint32_t first_data_sector =
            fat::parse_boot_sector(std::span(card.below->bytes).first(512))->first_data_sector;
        card.below->room = first_data_sector + static_cast<uint64_t>(c.room_in_blocks);
        card.below->failing_syncs = c.failing_syncs;
        auto file = card.drive->create({"DATA.FIL"}, 0);
        ASSERT_TRUE(file.ok());
        const std::vector<uint8_t> block(512, ' ');
        int taken = 0;
        while (taken < c.blocks && (*file)->write((*file)->size(), block).ok())
            ++taken;
        EXPECT_EQ(taken, c.taken);
        const IoStatus closed = (*file)->close();
        EXPECT_EQ(closed.ok(), c.close_ok);
        if (!closed.ok()) {
            EXPECT_EQ(closed.error(), IoError::device_error(DeviceError::WriteFault));
        }

        tools::MemoryDevice medium(card.below->bytes);
        EXPECT_EQ(tools::check_volume(medium), std::vector<std::string>{});
        const IoResult<std::vector<uint8_t>> data = tools::read_file(medium, {"DATA.FIL"});
        ASSERT_TRUE(data.ok());
        EXPECT_EQ(*data, std::vector<uint8_t>(static_cast<size_t>(c.kept) * 512, ' '));
    }
}

// Through the image device on a real file: the sectors are in the file
// once the device has been flushed.
TEST(GatheringDevice, AnImageFileHoldsTheSectorsAfterAFlush) {
    support::ScratchDir dir;
    const std::string path = dir / "card.img";
    support::write_text(path, std::string(8 * 512, '\0'));
    posix::ImageOpening opening = posix::open_image(path);
    ASSERT_TRUE(opening.device) << opening.error;
    for (uint64_t sector = 2; sector < 5; ++sector)
        ASSERT_EQ(opening.device->write(sector, sectors_of('x')), SectorStatus::Ok);
    EXPECT_EQ(support::read_text(path), std::string(8 * 512, '\0'));
    ASSERT_EQ(opening.device->flush(), SectorStatus::Ok);
    EXPECT_EQ(support::read_text(path),
              std::string(2 * 512, '\0') + std::string(3 * 512, 'x') + std::string(3 * 512, '\0'));
}

}  // namespace
}  // namespace pc::host
