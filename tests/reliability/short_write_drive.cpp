/*
 * Passes each call on to a wrapped drive and its files, but cuts one chosen write down to its
 * first bytes. The outer drive wraps every file that open or create yields, and all those files
 * share one plan. The count of writes therefore runs across files and handles, not per file, and a
 * caller that keeps its pointer to the plan can read the count afterwards.
 */
#include "tests/reliability/short_write_drive.h"

#include <algorithm>

namespace reliability {

namespace {

class ShortWriteFile final : public pc::OpenFile {
public:
    ShortWriteFile(std::unique_ptr<pc::OpenFile> inner, std::shared_ptr<ShortWritePlan> plan)
        : inner_(std::move(inner)), plan_(std::move(plan)) {}

    uint32_t size() const override { return inner_->size(); }
    pc::IoResult<uint32_t> write(uint32_t offset, std::span<const uint8_t> data) override {
        // An empty write goes through uncounted. The count rises before it is compared, so 1
        // strikes the first write and 0 strikes none. With `kept` 200 a write of 512 bytes hands
        // on 200; with `kept` 600 it goes through whole.
        if (!data.empty() && ++plan_->writes == plan_->at_write)
            data = data.first(std::min<size_t>(plan_->kept, data.size()));
        return inner_->write(offset, data);
    }
    pc::IoResult<uint32_t> read(uint32_t offset, std::span<uint8_t> data) override {
        return inner_->read(offset, data);
    }
    pc::IoStatus set_size(uint32_t length) override { return inner_->set_size(length); }
    pc::IoStatus close() override { return inner_->close(); }

private:
    std::unique_ptr<pc::OpenFile> inner_;
    std::shared_ptr<ShortWritePlan> plan_;
};

class ShortWriteDrive final : public pc::Drive {
public:
    ShortWriteDrive(std::unique_ptr<pc::Drive> inner, std::shared_ptr<ShortWritePlan> plan)
        : inner_(std::move(inner)), plan_(std::move(plan)) {}

    pc::IoStatus check_directory(const pc::DosPath& path) override { return inner_->check_directory(path); }
    pc::IoResult<std::unique_ptr<pc::OpenFile>> open(const pc::DosPath& path, pc::OpenAccess access) override {
        return wrapped(inner_->open(path, access));
    }
    pc::IoResult<std::unique_ptr<pc::OpenFile>> create(const pc::DosPath& path, uint8_t attributes) override {
        return wrapped(inner_->create(path, attributes));
    }
    pc::IoStatus flush() override { return inner_->flush(); }

private:
    pc::IoResult<std::unique_ptr<pc::OpenFile>> wrapped(pc::IoResult<std::unique_ptr<pc::OpenFile>> file) {
        // A failed open has no file to wrap, so its error goes back as it came.
        if (!file)
            return file;
        return std::unique_ptr<pc::OpenFile>(std::make_unique<ShortWriteFile>(std::move(*file), plan_));
    }

    std::unique_ptr<pc::Drive> inner_;
    std::shared_ptr<ShortWritePlan> plan_;
};

}  // namespace

std::unique_ptr<pc::Drive> with_short_writes(std::unique_ptr<pc::Drive> inner, std::shared_ptr<ShortWritePlan> plan) {
    return std::make_unique<ShortWriteDrive>(std::move(inner), std::move(plan));
}

}  // namespace reliability
