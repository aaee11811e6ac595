/*
 * Builds formatted cards in memory and gives the tests a drive on them with a fixed clock. The
 * option helpers choose a FAT type and size, Card::formatted makes the medium, and Card::on hands
 * it to the drive while keeping a plain pointer to it. Files go in through the drive, but contents
 * and problems are read from the medium itself, so a test sees what reached the card and not what
 * the drive believes.
 */
#pragma once
// Cards in memory for the FAT tests: a formatted medium, a drive on it, and
// short ways to write and read whole files through that drive.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pc/fat/fat_drive.h"
#include "pc/tools/check.h"
#include "pc/tools/format.h"
#include "pc/tools/memory_device.h"

namespace pc::fat::testing {

inline const DosDateTime test_time{2024, 5, 17, 13, 45, 30};

inline std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Byte i is seed + 7i + i / 251, modulo 256. Without the last term the data would repeat every 256
// bytes and all sectors would look alike; with seed 1, byte 0 is 1 and byte 512 is 3, so swapped
// sectors show up.
inline std::vector<uint8_t> pattern(size_t size, uint8_t seed = 1) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
    return data;
}

// A card and a drive on it; the test keeps a view of the medium.
struct Card {
    tools::MemoryDevice* medium = nullptr;
    std::unique_ptr<Drive> drive;

    static Card on(std::unique_ptr<tools::MemoryDevice> device) {
        Card card;
        // Taken before the move below, which leaves device null.
        card.medium = device.get();
        card.drive = make_fat_drive(std::move(device), [] { return test_time; });
        return card;
    }

    static Card formatted(const tools::FormatOptions& options) {
        std::unique_ptr<tools::MemoryDevice> device = tools::make_card(options);
        EXPECT_TRUE(device) << "no volume for these options";
        return on(std::move(device));
    }

    // A new file with `data`, closed.
    void put(const DosPath& path, const std::vector<uint8_t>& data, uint8_t attributes = 0) {
        // The ASSERT macros return from put only: the calling test goes on after a failure here.
        auto file = drive->create(path, attributes);
        ASSERT_TRUE(file.ok());
        auto written = (*file)->write(0, data);
        ASSERT_TRUE(written.ok());
        ASSERT_EQ(*written, data.size());
        ASSERT_TRUE((*file)->close().ok());
    }

    std::vector<uint8_t> get(const DosPath& path) {
        auto contents = tools::read_file(*medium, path);
        EXPECT_TRUE(contents.ok());
        // ASSERT can't be used in a function that returns a value, so a failed read is recorded
        // above and yields an empty vector.
        return contents.ok() ? *contents : std::vector<uint8_t>{};
    }

    std::vector<std::string> problems() { return tools::check_volume(*medium); }
};

inline tools::FormatOptions fat12_card(uint64_t bytes = 64 * 1024, uint32_t sectors_per_cluster = 1) {
    tools::FormatOptions options;
    options.bytes = bytes;
    options.type = FatType::Fat12;
    options.sectors_per_cluster = sectors_per_cluster;
    return options;
}

inline tools::FormatOptions fat16_card(uint64_t bytes = 16 * 1024 * 1024) {
    tools::FormatOptions options;
    options.bytes = bytes;
    options.type = FatType::Fat16;
    return options;
}

inline tools::FormatOptions fat32_card(uint64_t bytes = 40 * 1024 * 1024) {
    tools::FormatOptions options;
    options.bytes = bytes;
    options.type = FatType::Fat32;
    options.sectors_per_cluster = 1;
    return options;
}

inline IoError device_error(DeviceError code) { return IoError::device_error(code); }

}  // namespace pc::fat::testing
