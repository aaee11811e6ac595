/*
 * Wraps a drive so that the user is told once when its medium looks damaged or has no free space.
 * Requests go straight to the inner drive or file and their answers come back unchanged; on the
 * way a shared Watch inspects the failures and short writes. Files opened or created through the
 * wrapper are wrapped too, so errors met later in reads, writes and closes reach the same Watch.
 */
#include "pc/host/watched_drive.h"

namespace pc::host {

namespace {

// What the drive and its open files share: each notice goes out once.
class Watch {
public:
    Watch(WatchedNotices notices, NoticeSink sink) : notices_(std::move(notices)), sink_(std::move(sink)) {}

    // A damaged medium answers "unknown media" (a shared cluster) or a
    // general failure (a chain that loops or leaves the volume).
    void answered(const IoError& error) {
        // GeneralFailure alone is not enough: device_in_use, for one, pairs it with
        // SharingViolation, and that must not be announced as damage.
        const bool damage = error.is_device() && (error.device == DeviceError::UnknownMedia ||
                                                  (error.device == DeviceError::GeneralFailure &&
                                                   error.extended == DosError::GeneralFailure));
        if (damage)
            give(notices_.damaged);
    }
    void found_no_room() { give(notices_.no_free_space); }

private:
    void give(std::string& notice) {
        // An empty text means already given, or never wanted; clearing it after the sink has had
        // it is what limits each notice to one.
        if (notice.empty())
            return;
        sink_(notice);
        notice.clear();
    }

    WatchedNotices notices_;
    NoticeSink sink_;
};

// Reports a failure and hands the same result back, so a call can be wrapped in place.
template <class T>
IoResult<T> watched(Watch& watch, IoResult<T> result) {
    if (!result)
        watch.answered(result.error());
    return result;
}

class WatchedFile final : public OpenFile {
public:
    WatchedFile(std::unique_ptr<OpenFile> file, std::shared_ptr<Watch> watch)
        : file_(std::move(file)), watch_(std::move(watch)) {}

    uint32_t size() const override { return file_->size(); }
    IoResult<uint32_t> write(uint32_t offset, std::span<const uint8_t> data) override {
        return watched_write(offset, data.size(), file_->write(offset, data));
    }
    // The fill's every block passes here.
    IoResult<uint32_t> write_constant(uint32_t offset, ConstantBytes data) override {
        return watched_write(offset, data.size(), file_->write_constant(offset, data));
    }
    IoResult<uint32_t> read(uint32_t offset, std::span<uint8_t> data) override {
        return watched(*watch_, file_->read(offset, data));
    }
    IoStatus set_size(uint32_t length) override { return watched(*watch_, file_->set_size(length)); }
    IoStatus close() override { return watched(*watch_, file_->close()); }

private:
    // The answer of a write of `bytes` at `offset` goes back as it came.
    IoResult<uint32_t> watched_write(uint32_t offset, size_t bytes, IoResult<uint32_t> written) {
        // No room is taken to be a write that succeeds with 0 bytes at the very start of a file. A
        // 512-byte write at offset 0 that returns 0 gives the notice; the same answer at offset
        // 4096 does not, nor does a write of no bytes, which rightly returns 0.
        if (!written)
            watch_->answered(written.error());
        else if (*written == 0 && bytes != 0 && offset == 0)
            watch_->found_no_room();
        return written;
    }

    // The file shares ownership of the Watch, so it can still report after the drive that opened
    // it is gone.
    std::unique_ptr<OpenFile> file_;
    std::shared_ptr<Watch> watch_;
};

class WatchedDrive final : public Drive {
public:
    WatchedDrive(std::unique_ptr<Drive> drive, std::shared_ptr<Watch> watch)
        : drive_(std::move(drive)), watch_(std::move(watch)) {}

    IoStatus check_directory(const DosPath& path) override {
        return watched(*watch_, drive_->check_directory(path));
    }
    IoResult<std::unique_ptr<OpenFile>> open(const DosPath& path, OpenAccess access) override {
        return wrapped(drive_->open(path, access));
    }
    IoResult<std::unique_ptr<OpenFile>> create(const DosPath& path, uint8_t attributes) override {
        return wrapped(drive_->create(path, attributes));
    }
    IoStatus flush() override { return watched(*watch_, drive_->flush()); }

private:
    // A failed open passes through as it came; only a file that exists is wrapped, so WatchedFile
    // can use file_ without a null check.
    IoResult<std::unique_ptr<OpenFile>> wrapped(IoResult<std::unique_ptr<OpenFile>> opened) {
        if (!opened) {
            watch_->answered(opened.error());
            return opened;
        }
        return std::unique_ptr<OpenFile>(std::make_unique<WatchedFile>(std::move(*opened), watch_));
    }

    std::unique_ptr<Drive> drive_;
    std::shared_ptr<Watch> watch_;
};

}  // namespace

std::unique_ptr<Drive> watched_drive(std::unique_ptr<Drive> drive, WatchedNotices notices, NoticeSink sink) {
    // With no sink or no text there is nothing to tell, so the drive is returned unwrapped. This
    // also lets Watch call its sink without testing it.
    if (!sink || (notices.damaged.empty() && notices.no_free_space.empty()))
        return drive;
    return std::make_unique<WatchedDrive>(std::move(drive),
                                          std::make_shared<Watch>(std::move(notices), std::move(sink)));
}

}  // namespace pc::host
