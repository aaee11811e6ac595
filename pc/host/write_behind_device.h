#pragma once
// A sector device that gathers a run of contiguous sector writes and hands
// it to the device below as one write. The FAT engine writes a file's data
// one sector at a time, and each write to an image or a block device is a
// system call; a run costs one.
//
// Order is kept: a write that does not continue the run sends the run out
// first, so sectors reach the device below in the order they were written
// (the file's data, then the FAT, then its directory entry). The run also
// goes out before a read that overlaps it, at flush() and sync(), and at
// destruction. A failure of the run is the answer of the request that sent
// it out; its sectors are then lost, as those of a failed write are, and
// lost_writes() tells which they were.
//
// A run keeps where lasting bytes lie (pc/lasting_bytes.h: the fill's
// block of spaces) and copies the rest when it is written to.
//
// Sent in the background, a run that goes out is put together and written
// by a thread of the device's own while the requests go on gathering the
// next, so that the card's writes and the program's own work overlap; three
// runs wait or are being written at most. For the fill's blocks only where
// they lie passes from one thread to the other, and the thread reads the
// lasting bytes there: a thread handed the run's bytes was slower than
// none, as every run then moved from one processor's cache to another's. A
// failure is then the answer of the next request that sends a run out (a
// write that starts a run, flush(), sync(), a read of held sectors), and
// the runs sent behind a lost one are lost with it until then. flush(),
// sync() and every read wait for all runs sent: the device below is used
// by one thread at a time, but for its read_only(), asked beside a run
// being written. The thread takes the signal mask of the thread that makes
// the device.
//
// The device below is asked whether it is write-protected when a run
// starts, not for each sector the run gathers; its size, fixed when an
// image or a block device is opened, is read once.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "pc/sector_device.h"

namespace pc::host {

class alignas(64) WriteBehindDevice final : public SectorDevice {
public:
    static constexpr size_t default_run_bytes = 512 * 1024;
    enum class Sending { InPlace, InBackground };

    explicit WriteBehindDevice(std::unique_ptr<SectorDevice> below, size_t run_bytes = default_run_bytes,
                               Sending sending = Sending::InPlace);
    ~WriteBehindDevice() override;
    WriteBehindDevice(const WriteBehindDevice&) = delete;
    WriteBehindDevice& operator=(const WriteBehindDevice&) = delete;

    uint64_t sector_count() const override { return sector_count_; }
    bool read_only() const override { return below_->read_only(); }
    SectorStatus read(uint64_t first, std::span<uint8_t> data) override;
    SectorStatus write(uint64_t first, std::span<const uint8_t> data) override;
    SectorStatus flush() override;
    std::vector<SectorRun> lost_writes() const override;
    SectorStatus sync() override;

private:
    // Bytes of a run: `times` times the same bytes (lasting ones, written
    // again and again), or once.
    struct Piece {
        std::span<const uint8_t> bytes;
        size_t times = 1;
    };
    // A run's sectors from `first` on, `size` bytes, as pieces in order:
    // lasting bytes where they lie, or copies in the run's own room. Each
    // on lines of its own: the requests change one at every write while the
    // thread reads another.
    struct alignas(64) Run {
        uint64_t first = 0;
        size_t size = 0;
        std::vector<Piece> pieces;
        std::unique_ptr<uint8_t[]> copies;  // run_bytes_, made at the first copy
        size_t copied = 0;
    };
    // Runs are numbered as they are sent; run n lives in runs_[n % runs_.size()].
    static constexpr size_t rooms = 4;

    Run& gathering() { return runs_[sent_ % runs_.size()]; }
    const Run& gathering() const { return runs_[sent_ % runs_.size()]; }
    bool continues_run(uint64_t first, size_t bytes) const;
    void start_run(uint64_t first);
    void gather(std::span<const uint8_t> data);
    // The run put together and written below (by whichever thread sends).
    SectorStatus write_below(const Run& run);
    // Its sectors to lost_writes() (in the background, under mutex_).
    void lose(const Run& run);
    // The gathered run goes out: written in place, or handed to the thread
    // after the answer of a failure not yet answered.
    SectorStatus send_run();
    // Every run below, or lost; the first failure not yet answered.
    SectorStatus send_all();
    // Background, under mutex_: the gathered run to the thread, once a
    // room is free for the next.
    void hand_over(std::unique_lock<std::mutex>& lock);
    SectorStatus take_unanswered();
    void wait_until_written(std::unique_lock<std::mutex>& lock);
    void write_sent_runs();

    std::unique_ptr<SectorDevice> below_;
    uint64_t sector_count_;
    size_t run_bytes_;
    bool background_;
    std::array<Run, rooms> runs_;
    std::unique_ptr<uint8_t[]> joined_;  // a run of several pieces, put together for the write
    std::vector<SectorRun> lost_;

    // The background, all under mutex_ (sent_ is changed by the requests
    // alone): runs below sent_ are handed over, those below written_ are
    // below or lost; a failure waits in unanswered_ for its answer.
    // On lines of their own (and the device on its own), apart from what
    // the requests change at every write.
    alignas(64) mutable std::mutex mutex_;
    std::condition_variable run_sent_;     // the thread waits for it
    std::condition_variable run_written_;  // the requests wait for it
    uint64_t sent_ = 0;
    uint64_t written_ = 0;
    bool stopping_ = false;
    std::optional<SectorStatus> unanswered_;
    std::thread thread_;
};

}  // namespace pc::host
