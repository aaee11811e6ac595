/*
 * Gathers writes to consecutive sectors into runs and passes each run to the device below as one
 * write, on the caller's thread or on a thread of its own. write() extends the gathered run or
 * sends it and starts another. In the background, sent_ and written_ count the runs handed over
 * and dealt with, and a failure waits in unanswered_ until a later request returns it. Requests
 * that use the device below for data wait for the thread first, so that the two do not meet there.
 */
#include "pc/host/write_behind_device.h"

#include <cstring>

#include "pc/lasting_bytes.h"

namespace pc::host {

// The run length is rounded down to whole sectors: with sectors of 512 bytes, 1300 becomes 1024.
// The sector count is read through below_, so that member must be declared before sector_count_.
WriteBehindDevice::WriteBehindDevice(std::unique_ptr<SectorDevice> below, size_t run_bytes, Sending sending)
    : below_(std::move(below)),
      sector_count_(below_->sector_count()),
      run_bytes_(run_bytes / sector_size * sector_size),
      background_(sending == Sending::InBackground) {
    if (background_)
        thread_ = std::thread([this] { write_sent_runs(); });
}

// Nobody is left to hear of a failure here: flush() comes first wherever it matters.
WriteBehindDevice::~WriteBehindDevice() {
    (void)send_all();
    if (!background_)
        return;
    {
        // The flag is set under the mutex so that the thread cannot miss it between testing its
        // condition and going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    run_sent_.notify_one();
    thread_.join();
}

// A gathered run of 4 sectors from sector 100 is continued only by a write at 104, and only if the
// sum still fits in run_bytes_. An empty run is never continued.
bool WriteBehindDevice::continues_run(uint64_t first, size_t bytes) const {
    const Run& run = gathering();
    return run.size != 0 && first == run.first + run.size / sector_size && run.size + bytes <= run_bytes_;
}

void WriteBehindDevice::start_run(uint64_t first) {
    Run& run = gathering();
    run.first = first;
    run.size = 0;
    run.pieces.clear();
    run.copied = 0;
}

void WriteBehindDevice::gather(std::span<const uint8_t> data) {
    Run& run = gathering();
    run.size += data.size();
    // Such data is kept as a view and not copied, so its bytes must stay in place until the run is
    // written. The same block given three times in a row becomes one piece with times at 3.
    if (lasting::holds(data)) {
        if (!run.pieces.empty() && run.pieces.back().bytes.data() == data.data() &&
            run.pieces.back().bytes.size() == data.size()) {
            ++run.pieces.back().times;
            return;
        }
        run.pieces.push_back({data});
        return;
    }
    // The buffer is made on first need. It cannot overflow, because write() lets no run grow past
    // run_bytes_.
    if (!run.copies)
        run.copies = std::make_unique_for_overwrite<uint8_t[]>(run_bytes_);
    uint8_t* copy = run.copies.get() + run.copied;
    std::memcpy(copy, data.data(), data.size());
    run.copied += data.size();
    Piece* last = run.pieces.empty() ? nullptr : &run.pieces.back();
    // A copy that lies right behind the last piece extends it, so that small writes end as one
    // piece, which write_below() can pass on without joining. A piece that repeats is left alone,
    // since its added bytes would repeat too.
    if (last && last->times == 1 && last->bytes.data() + last->bytes.size() == copy)
        last->bytes = std::span(last->bytes.data(), last->bytes.size() + data.size());
    else
        run.pieces.push_back({std::span(copy, data.size())});
}

void WriteBehindDevice::lose(const Run& run) { lost_.push_back({run.first, run.size / sector_size}); }

// Several pieces, or a repeated one, are first laid end to end in joined_. That buffer needs no
// lock: in the background only the thread comes here, otherwise only the caller.
SectorStatus WriteBehindDevice::write_below(const Run& run) {
    if (run.pieces.size() == 1 && run.pieces.front().times == 1)
        return below_->write(run.first, run.pieces.front().bytes);
    if (!joined_)
        joined_ = std::make_unique_for_overwrite<uint8_t[]>(run_bytes_);
    size_t at = 0;
    for (const Piece& piece : run.pieces) {
        for (size_t time = 0; time < piece.times; ++time) {
            std::memcpy(joined_.get() + at, piece.bytes.data(), piece.bytes.size());
            at += piece.bytes.size();
        }
    }
    return below_->write(run.first, std::span(joined_.get(), run.size));
}

// Needs mutex_ held. The difference sent_ - written_ is the number of runs still on their way; an
// empty run is not counted as sent.
void WriteBehindDevice::hand_over(std::unique_lock<std::mutex>& lock) {
    if (gathering().size == 0)
        return;
    ++sent_;
    run_sent_.notify_one();
    // The next room is free once the run that was gathered in it is below.
    // With none free, the requests wait until one run is left to write, not
    // for each run: a wake-up costs the thread that is behind.
    if (sent_ - written_ >= runs_.size())
        run_written_.wait(lock, [this] { return sent_ - written_ <= 1; });
    gathering().size = 0;  // no run to continue until the next starts
}

// Taking the failure also clears it, so it is reported once and the thread writes again
// afterwards.
SectorStatus WriteBehindDevice::take_unanswered() {
    const SectorStatus failure = unanswered_.value_or(SectorStatus::Ok);
    unanswered_.reset();
    return failure;
}

SectorStatus WriteBehindDevice::send_run() {
    if (background_) {
        std::unique_lock lock(mutex_);
        // Checked before the hand-over: a run sent while a failure is unanswered would be lost as
        // well. The gathered run stays, and the write that asked is refused.
        if (const SectorStatus failure = take_unanswered(); failure != SectorStatus::Ok)
            return failure;
        hand_over(lock);
        return SectorStatus::Ok;
    }
    Run& run = gathering();
    if (run.size == 0)
        return SectorStatus::Ok;
    const SectorStatus status = write_below(run);
    if (status != SectorStatus::Ok)
        lose(run);
    // Emptied after a failure too: the run is on record as lost and is not tried again.
    run.size = 0;
    return status;
}

void WriteBehindDevice::wait_until_written(std::unique_lock<std::mutex>& lock) {
    run_written_.wait(lock, [this] { return written_ == sent_; });
}

SectorStatus WriteBehindDevice::send_all() {
    if (!background_)
        return send_run();
    std::unique_lock lock(mutex_);
    hand_over(lock);
    wait_until_written(lock);
    return take_unanswered();
}

// Once a run is lost, those sent behind it are lost with it until the
// failure is answered: nothing that follows a lost run reaches the device
// before the requests have heard of it.
void WriteBehindDevice::write_sent_runs() {
    std::unique_lock lock(mutex_);
    while (true) {
        run_sent_.wait(lock, [this] { return stopping_ || written_ < sent_; });
        // Awake with no run waiting means stopping_ is set; runs sent before the stop are still
        // dealt with.
        if (written_ == sent_)
            return;
        // The run may be read with the lock released, since its room is not gathered in again
        // before written_ has passed it.
        const Run& run = runs_[written_ % runs_.size()];
        SectorStatus status = unanswered_.value_or(SectorStatus::Ok);
        if (status == SectorStatus::Ok) {
            lock.unlock();
            status = write_below(run);
            lock.lock();
        }
        if (status != SectorStatus::Ok) {
            lose(run);
            unanswered_ = unanswered_.value_or(status);
        }
        ++written_;
        // One run left is what hand_over() waits for, none left is what wait_until_written() waits
        // for.
        if (sent_ - written_ <= 1)
            run_written_.notify_all();
    }
}

SectorStatus WriteBehindDevice::read(uint64_t first, std::span<uint8_t> data) {
    const Run& run = gathering();
    const uint64_t run_end = run.first + run.size / sector_size;
    const uint64_t end = first + data.size() / sector_size;
    // The ranges overlap when each starts before the other ends: with sectors 100 to 103 gathered,
    // a read of 103 and 104 sends them first, a read from 104 does not.
    if (run.size != 0 && first < run_end && run.first < end) {
        if (const SectorStatus sent = send_all(); sent != SectorStatus::Ok)
            return sent;
    } else if (background_) {
        // A failure heard of meanwhile waits for the next request that sends.
        std::unique_lock lock(mutex_);
        wait_until_written(lock);
    }
    return below_->read(first, data);
}

SectorStatus WriteBehindDevice::write(uint64_t first, std::span<const uint8_t> data) {
    const bool continuing = continues_run(first, data.size());
    // A write that continues a run skips this question, as the write that began the run has passed
    // it.
    if (!continuing && below_->read_only())
        return SectorStatus::WriteProtected;
    if (!whole_sectors_within(sector_count_, first, data.size()))
        return SectorStatus::Error;
    if (data.empty())
        return SectorStatus::Ok;
    if (!continuing) {
        // Data too long for a run goes straight down, but only after all earlier runs, so that the
        // order of the writes is kept.
        if (data.size() > run_bytes_) {
            if (const SectorStatus sent = send_all(); sent != SectorStatus::Ok)
                return sent;
            return below_->write(first, data);
        }
        if (const SectorStatus sent = send_run(); sent != SectorStatus::Ok)
            return sent;
        start_run(first);
    }
    gather(data);
    return SectorStatus::Ok;
}

// The lock is needed because the thread may be adding to the list; the caller gets a copy.
std::vector<SectorRun> WriteBehindDevice::lost_writes() const {
    std::lock_guard lock(mutex_);
    return lost_;
}

// As in sync(), a failed send is returned at once and the device below is not asked.
SectorStatus WriteBehindDevice::flush() {
    if (const SectorStatus sent = send_all(); sent != SectorStatus::Ok)
        return sent;
    return below_->flush();
}

SectorStatus WriteBehindDevice::sync() {
    if (const SectorStatus sent = send_all(); sent != SectorStatus::Ok)
        return sent;
    return below_->sync();
}

}  // namespace pc::host
