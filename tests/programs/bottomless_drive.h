#pragma once
// A drive that keeps nothing: its files take every block written to them,
// store none of it and stay empty, until `capacity` blocks have gone; then
// it is full. It lets a fill run past what any card could hold.

#include <cstdint>
#include <memory>
#include <span>

#include "pc/dos/drive.h"

namespace cards {

class BottomlessDrive final : public pc::Drive {
public:
    explicit BottomlessDrive(uint64_t capacity) : capacity_(capacity) {}

    uint64_t blocks_taken() const { return taken_; }

    pc::IoStatus check_directory(const pc::DosPath& path) override {
        if (path.empty())
            return pc::Done{};
        return pc::unexpected(pc::IoError::dos(pc::DosError::PathNotFound));
    }
    pc::IoResult<std::unique_ptr<pc::OpenFile>> open(const pc::DosPath&, pc::OpenAccess) override {
        return std::unique_ptr<pc::OpenFile>(std::make_unique<File>(*this));
    }
    pc::IoResult<std::unique_ptr<pc::OpenFile>> create(const pc::DosPath&, uint8_t) override {
        return std::unique_ptr<pc::OpenFile>(std::make_unique<File>(*this));
    }
    pc::IoStatus flush() override { return pc::Done{}; }

private:
    class File final : public pc::OpenFile {
    public:
        explicit File(BottomlessDrive& drive) : drive_(drive) {}
        uint32_t size() const override { return 0; }
        pc::IoResult<uint32_t> write(uint32_t, std::span<const uint8_t> data) override {
            if (drive_.taken_ == drive_.capacity_)
                return 0u;
            ++drive_.taken_;
            return static_cast<uint32_t>(data.size());
        }
        pc::IoResult<uint32_t> read(uint32_t, std::span<uint8_t>) override { return 0u; }
        pc::IoStatus set_size(uint32_t) override { return pc::Done{}; }
        pc::IoStatus close() override { return pc::Done{}; }

    private:
        BottomlessDrive& drive_;
    };

    uint64_t capacity_;
    uint64_t taken_ = 0;
};

}  // namespace cards
