#include "pc/host/image_device.h"

#include <algorithm>

#include "pc/host/gathering_device.h"

namespace pc::host {

namespace {

// The sectors of a window of the file: bytes_ bytes from offset_ on.
class ImageDevice final : public SectorDevice {
public:
    ImageDevice(std::unique_ptr<HostFile> file, uint64_t offset, uint64_t bytes)
        : file_(std::move(file)), offset_(offset), bytes_(bytes) {}
    ImageDevice(const ImageDevice&) = delete;
    ImageDevice& operator=(const ImageDevice&) = delete;

    uint64_t sector_count() const override { return (bytes_ + sector_size - 1) / sector_size; }
    bool read_only() const override { return file_->read_only(); }

    SectorStatus read(uint64_t first, std::span<uint8_t> data) override {
        if (!whole_sectors_within(sector_count(), first, data.size()))
            return SectorStatus::Error;
        const uint64_t start = first * sector_size;
        // A last partial sector reads as zeros past the end of the image.
        const size_t available = static_cast<size_t>(std::min<uint64_t>(data.size(), bytes_ - start));
        std::fill(data.begin() + static_cast<std::ptrdiff_t>(available), data.end(), 0);
        return file_->read_at(offset_ + start, data.first(available));
    }

    SectorStatus write(uint64_t first, std::span<const uint8_t> data) override {
        if (read_only())
            return SectorStatus::WriteProtected;
        if (!whole_sectors_within(sector_count(), first, data.size()))
            return SectorStatus::Error;
        const uint64_t start = first * sector_size;
        // Past the end of an image whose size is no multiple of 512 nothing is written.
        const size_t length = static_cast<size_t>(std::min<uint64_t>(data.size(), bytes_ - start));
        return file_->write_at(offset_ + start, data.first(length));
    }

    SectorStatus sync() override { return read_only() ? SectorStatus::Ok : file_->sync(); }

private:
    std::unique_ptr<HostFile> file_;
    uint64_t offset_;
    uint64_t bytes_;  // from the offset on
};

}  // namespace

std::unique_ptr<SectorDevice> image_device(std::unique_ptr<HostFile> file, uint64_t offset, uint64_t bytes_wanted) {
    const uint64_t size = file->size();
    const uint64_t bytes = std::min(size > offset ? size - offset : 0, bytes_wanted);
    const size_t run_bytes = file->run_bytes();
    return std::make_unique<GatheringDevice>(std::make_unique<ImageDevice>(std::move(file), offset, bytes), run_bytes);
}

}  // namespace pc::host
