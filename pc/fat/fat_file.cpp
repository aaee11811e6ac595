#include "pc/fat/fat_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "pc/base/unexamined.h"
#include "pc/fat/device_status.h"

namespace pc::fat {

namespace {

// A file stops at the last whole cluster below 4 GiB. Its chain then holds
// less than 4 GiB, which checkers that count a chain's bytes in 32 bits
// measure right: a chain of 4 GiB counts as 0 bytes there, and fsck.fat
// would empty the file.
uint32_t largest_file(const Geometry& geometry) {
    return static_cast<uint32_t>((uint64_t{1} << 32) - geometry.cluster_bytes());
}

// The clusters that a file of `length` bytes takes.
uint32_t clusters_for(const Geometry& geometry, uint32_t length) {
    return static_cast<uint32_t>((uint64_t{length} + geometry.cluster_bytes() - 1) / geometry.cluster_bytes());
}

}  // namespace

FatFile::FatFile(std::shared_ptr<Volume> volume, DosClock clock, const FoundEntry& found, ChainExtent chain)
    : volume_(std::move(volume)),
      clock_(std::move(clock)),
      place_(found.place),
      entry_(found.entry),
      size_(found.entry.file_size.get()),
      durable_size_(size_),
      first_cluster_(found.entry.first_cluster()),
      chain_(chain) {}

IoResult<uint32_t> FatFile::cluster_at(uint32_t index) {
    if (index + 1 == chain_.length)
        return chain_.last;
    Cursor at = cursor_.cluster != 0 && cursor_.index <= index ? cursor_ : Cursor{0, first_cluster_};
    while (at.index < index) {
        std::optional<uint32_t> next = TRY(next_cluster(volume_->fat(), volume_->geometry(), at.cluster));
        if (!next)
            return unexpected(corrupt_volume());
        at = Cursor{at.index + 1, *next};
    }
    cursor_ = at;
    return at.cluster;
}

IoStatus FatFile::write_in_cluster(uint32_t cluster, uint32_t offset, std::span<const uint8_t> data) {
    const Geometry& g = volume_->geometry();
    const uint32_t cluster_start = offset - g.within_cluster(offset);
    uint32_t sector = g.cluster_sector(cluster) + (offset - cluster_start) / 512;
    uint32_t position = offset;
    while (!data.empty()) {
        const uint32_t in_sector = position % 512;
        if (in_sector == 0 && data.size() >= 512) {
            const size_t whole = data.size() / 512 * 512;
            TRY(volume_->io().write(sector, data.first(whole)));
            sector += static_cast<uint32_t>(whole / 512);
            position += static_cast<uint32_t>(whole);
            data = data.subspan(whole);
            continue;
        }
        // Part of a sector: the rest keeps what the file has there, or zeros.
        const uint32_t count = std::min<uint32_t>(512 - in_sector, static_cast<uint32_t>(data.size()));
        const uint32_t sector_start = position - in_sector;
        std::array<uint8_t, 512> buffer{};
        const bool file_data_around = (in_sector > 0 && sector_start < size_) || position + count < size_;
        if (file_data_around)
            TRY(volume_->io().read(sector, buffer));
        std::memcpy(buffer.data() + in_sector, data.data(), count);
        TRY(volume_->io().write(sector, buffer));
        ++sector;
        position += count;
        data = data.subspan(count);
    }
    return Done{};
}

// Writes from `offset` (at most the size) on, cluster by cluster, up to the
// largest file; a new cluster gets its data before the FAT links it to the
// chain.
IoResult<uint32_t> FatFile::write_from(uint32_t offset, std::span<const uint8_t> data) {
    const Geometry& g = volume_->geometry();
    const uint32_t limit = largest_file(g);
    data = data.first(offset < limit ? std::min<size_t>(data.size(), limit - offset) : 0);
    uint32_t done = 0;
    while (done < data.size()) {
        const uint32_t position = offset + done;
        const uint32_t index = g.cluster_index(position);
        const uint32_t room = g.cluster_bytes() - g.within_cluster(position);
        const std::span<const uint8_t> piece = data.subspan(done, std::min<size_t>(room, data.size() - done));
        if (index < chain_.length) {
            uint32_t cluster = TRY(cluster_at(index));
            TRY(write_in_cluster(cluster, position, piece));
        } else {
            std::optional<uint32_t> found = TRY(volume_->allocator().find_free());
            if (!found)
                break;  // the volume is full: a short count
            const uint32_t cluster = *found;
            TRY(write_in_cluster(cluster, position, piece));
            TRY(volume_->allocator().take(cluster, chain_.last));
            if (chain_.length == 0)
                first_cluster_ = cluster;
            chain_ = ChainExtent{chain_.length + 1, cluster,
                                 chain_.contiguous && (chain_.length == 0 || cluster == chain_.last + 1)};
            cursor_ = Cursor{index, cluster};
        }
        done += static_cast<uint32_t>(piece.size());
        size_ = std::max(size_, position + static_cast<uint32_t>(piece.size()));
        modified_ = true;
    }
    return done;
}

IoResult<uint32_t> FatFile::write_zeros(uint32_t offset, uint32_t count) {
    static const std::vector<uint8_t> zeros(64 * 1024, 0);
    uint32_t done = 0;
    while (done < count) {
        const uint32_t piece = std::min<uint32_t>(count - done, static_cast<uint32_t>(zeros.size()));
        uint32_t written = TRY(write_from(offset + done, std::span(zeros).first(piece)));
        done += written;
        if (written < piece)
            break;
    }
    return done;
}

bool FatFile::appends_inside_last_cluster(uint32_t offset, size_t bytes) const {
    const Geometry& g = volume_->geometry();
    const uint32_t within = g.within_cluster(offset);
    return offset == size_ && within % 512 == 0 && within != 0 && bytes % 512 == 0 &&
           within + bytes <= g.cluster_bytes() && g.cluster_index(offset) + 1 == chain_.length &&
           uint64_t{offset} + bytes <= largest_file(g);
}

// The fill's every block: whole sectors that go on at the file's end inside
// the cluster that holds its last byte. Their first change to the medium is
// the data write itself, which a write-protected device refuses.
template <class Bytes>
IoResult<uint32_t> FatFile::append_inside_last_cluster(Bytes data) {
    const Geometry& g = volume_->geometry();
    TRY(volume_->io().write(g.cluster_sector(chain_.last) + g.within_cluster(size_) / 512, data));
    size_ += static_cast<uint32_t>(data.size());
    modified_ = true;
    return static_cast<uint32_t>(data.size());
}

IoResult<uint32_t> FatFile::write(uint32_t offset, std::span<const uint8_t> data) {
    if (data.empty())
        return 0u;
    TRY(volume_->data_writable());
    if (appends_inside_last_cluster(offset, data.size()))
        return append_inside_last_cluster(data);
    TRY(volume_->io().require_writable());
    if (offset > size_) {
        // The gap reads as zeros; data goes only where the gap could be filled.
        const uint32_t gap = offset - size_;
        IoResult<uint32_t> filled = write_zeros(size_, gap);
        if (!filled || *filled < gap)
            return filled ? IoResult<uint32_t>(0u) : filled;
    }
    return write_from(offset, data);
}

// Only the fill's every block keeps its constant on the way down; any other
// write is an ordinary one.
IoResult<uint32_t> FatFile::write_constant(uint32_t offset, ConstantBytes data) {
    if (data.empty() || !appends_inside_last_cluster(offset, data.size()))
        return write(offset, data.bytes());
    TRY(volume_->data_writable());
    return append_inside_last_cluster(data);
}

IoResult<uint32_t> FatFile::read(uint32_t offset, std::span<uint8_t> data) {
    if (offset >= size_)
        return 0u;
    const Geometry& g = volume_->geometry();
    const uint32_t total = static_cast<uint32_t>(std::min<size_t>(data.size(), size_ - offset));
    uint32_t done = 0;
    std::array<uint8_t, 512> buffer{};
    while (done < total) {
        const uint32_t position = offset + done;
        uint32_t cluster = TRY(cluster_at(g.cluster_index(position)));
        const uint32_t within = g.within_cluster(position);
        const uint32_t sector = g.cluster_sector(cluster) + within / 512;
        const uint32_t in_sector = within % 512;
        const uint32_t left_in_cluster = g.cluster_bytes() - within;
        const uint32_t wanted = std::min(total - done, left_in_cluster);
        if (in_sector == 0 && wanted >= 512) {
            const uint32_t whole = wanted / 512 * 512;
            TRY(volume_->io().read(sector, data.subspan(done, whole)));
            done += whole;
            continue;
        }
        TRY(volume_->io().read(sector, buffer));
        const uint32_t count = std::min(512 - in_sector, wanted);
        std::memcpy(data.data() + done, buffer.data() + in_sector, count);
        done += count;
    }
    return done;
}

// The entry lets go of the clusters before the FAT frees them, and the
// freed clusters reach the medium at once: a cut at any moment leaves the
// old chain whole, or at worst clusters that nothing claims. A chain freed
// only in the FAT cache could be written out (by a disk reset, or before
// the clusters are taken again) while the old entry still points into it.
IoStatus FatFile::cut_chain(uint32_t length) {
    Volume& volume = *volume_;
    const uint32_t keep = clusters_for(volume.geometry(), length);
    uint32_t released_from = first_cluster_;
    uint32_t last = 0;
    if (keep > 0) {
        last = TRY(cluster_at(keep - 1));
        std::optional<uint32_t> next = TRY(next_cluster(volume.fat(), volume.geometry(), last));
        if (!next)
            return unexpected(corrupt_volume());
        released_from = *next;
    }
    // The chain was measured whole at the open and kept since, so the tail
    // needs no walk of its own before anything is written.
    const ChainExtent tail{chain_.length - keep, chain_.last, chain_.contiguous};
    // The entry never points at links that are only in the cache.
    TRY(volume.flush_metadata());
    const uint32_t old_size = size_;
    const uint32_t old_first = first_cluster_;
    size_ = length;
    first_cluster_ = keep == 0 ? 0 : first_cluster_;
    if (IoStatus recorded = record_entry(); !recorded) {
        size_ = old_size;
        first_cluster_ = old_first;
        return recorded;
    }
    durable_size_ = std::min(durable_size_, length);
    chain_ = ChainExtent{keep, last, chain_.contiguous};
    if (cursor_.index >= keep)
        cursor_ = Cursor{};
    if (keep > 0)
        TRY(volume.fat().set(last, volume.geometry().end_of_chain_mark()));
    if (IoStatus freed = free_chain(volume.fat(), volume.geometry(), released_from, tail); !freed) {
        volume.allocator().forget_free_count();
        return freed;
    }
    volume.allocator().released(tail.length);
    return volume.flush_metadata();
}

// A length that keeps every cluster is recorded at the close.
IoStatus FatFile::shrink(uint32_t length) {
    if (clusters_for(volume_->geometry(), length) < chain_.length)
        return cut_chain(length);
    size_ = length;
    durable_size_ = std::min(durable_size_, length);
    modified_ = true;
    return Done{};
}

IoStatus FatFile::recreate(uint8_t attributes) {
    entry_.attributes = attributes;
    return cut_chain(0);
}

IoStatus FatFile::set_size(uint32_t length) {
    if (length == size_)
        return Done{};
    TRY(volume_->io().require_writable());
    if (length < size_)
        return shrink(length);
    TRY(volume_->data_writable());
    // Growing fills with zeros as far as the volume has room.
    TRY(write_zeros(size_, length - size_));
    return Done{};
}

DirEntry FatFile::current_entry() const {
    DirEntry entry = entry_;
    entry.file_size.set(size_);
    entry.set_first_cluster(first_cluster_);
    stamp(entry, clock_);
    entry.attributes |= attribute::Archive;
    return entry;
}

IoStatus FatFile::record_entry() {
    const DirEntry entry = current_entry();
    TRY(write_entry(*volume_, place_, entry));
    entry_ = entry;
    modified_ = false;
    return Done{};
}

IoResult<uint32_t> FatFile::length_before_lost_writes() {
    const std::vector<SectorRun> lost = volume_->io().lost_writes();
    if (lost.empty())
        return size_;
    const Geometry& g = volume_->geometry();
    const uint64_t clusters = (uint64_t{size_} + g.cluster_bytes() - 1) / g.cluster_bytes();
    for (uint32_t index = 0; index < clusters; ++index) {
        uint32_t cluster = TRY(cluster_at(index));
        const uint64_t first = g.cluster_sector(cluster);
        const uint64_t end = first + g.sectors_per_cluster;
        std::optional<uint64_t> first_lost;
        for (const SectorRun& run : lost) {
            if (run.first < end && first < run.first + run.count)
                first_lost = std::min(first_lost.value_or(end), std::max(run.first, first));
        }
        if (first_lost)
            return static_cast<uint32_t>(
                std::min<uint64_t>(size_, uint64_t{index} * g.cluster_bytes() + (*first_lost - first) * 512));
    }
    return size_;
}

IoStatus FatFile::sync_data() {
    const IoStatus sent = volume_->io().flush();
    IoResult<uint32_t> reached = length_before_lost_writes();
    if (!reached)
        return sent ? unexpected(reached.error()) : sent;
    if (*reached < size_) {
        if (IoStatus cut = shrink(*reached); !cut)
            return sent ? cut : sent;
    }
    const IoStatus synced = volume_->io().sync();
    if (synced)
        durable_size_ = size_;
    else if (durable_size_ < size_)
        first_failure_stands(shrink(durable_size_));
    return sent ? synced : sent;
}

IoStatus FatFile::close() {
    if (modified_)
        TRY(volume_->io().require_writable());
    const IoStatus data_synced = sync_data();
    // A length that could not be brought back to what the medium holds is
    // not recorded.
    if (!data_synced && size_ > durable_size_)
        return data_synced;
    // The FAT goes out at every close, before the entry that points into it.
    IoStatus recorded = volume_->flush_metadata();
    if (recorded && modified_)
        recorded = record_entry();
    // The file is spent: an entry that did not go out is the volume's to
    // write at its next flush, once the FAT it points into is there.
    if (!recorded && modified_)
        volume_->entry_unwritten(place_.sector, place_.slot, current_entry());
    const IoStatus synced = recorded ? volume_->io().sync() : recorded;
    return data_synced ? synced : data_synced;
}

}  // namespace pc::fat
