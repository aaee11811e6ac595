#pragma once
// An open file on a FAT volume. It keeps its chain's length and last
// cluster, so that appending costs O(1) per cluster, and a cursor into the
// chain for sequential access elsewhere. The directory entry is written at
// close, after the data and the FAT; a file cut shorter has its entry
// written first and its freed clusters at once. A fill cut short by a
// power loss thus leaves only lost clusters or a short size for a checker
// to repair. A file stops at the last whole cluster below 4 GiB: a write
// past it comes back short, as on a full volume.
//
// The close makes the data durable before it records the length, and the
// entry and the FAT after it; data that did not reach the medium (a held
// run that the device lost, a sync that failed) is cut off the file first,
// so that its length never claims what the medium does not hold.
//
// Once a write of the FAT or a directory has failed, the file writes no
// more data (Volume::data_writable); its close writes the FAT and the entry
// once more, and leaves an entry that still did not go out to the volume.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "pc/dos/dos_clock.h"
#include "pc/dos/drive.h"
#include "pc/fat/cluster_chain.h"
#include "pc/fat/directory.h"
#include "pc/fat/volume.h"

namespace pc::fat {

class FatFile final : public OpenFile {
public:
    // `chain` is the measured chain of `found`, long enough for its size.
    FatFile(std::shared_ptr<Volume> volume, DosClock clock, const FoundEntry& found, ChainExtent chain);

    uint32_t size() const override { return size_; }
    IoResult<uint32_t> write(uint32_t offset, std::span<const uint8_t> data) override;
    IoResult<uint32_t> write_constant(uint32_t offset, ConstantBytes data) override;
    IoResult<uint32_t> read(uint32_t offset, std::span<uint8_t> data) override;
    IoStatus set_size(uint32_t length) override;
    IoStatus close() override;
    // DOS's create of an existing file: the entry, now of length 0 with the
    // create's `attributes`, is written at once, and the chain is freed.
    IoStatus recreate(uint8_t attributes);

private:
    struct Cursor {
        uint32_t index = 0;
        uint32_t cluster = 0;  // 0: no position known
    };

    IoResult<uint32_t> cluster_at(uint32_t index);
    bool appends_inside_last_cluster(uint32_t offset, size_t bytes) const;
    template <class Bytes>
    IoResult<uint32_t> append_inside_last_cluster(Bytes data);
    IoResult<uint32_t> write_from(uint32_t offset, std::span<const uint8_t> data);
    IoResult<uint32_t> write_zeros(uint32_t offset, uint32_t count);
    IoStatus write_in_cluster(uint32_t cluster, uint32_t offset, std::span<const uint8_t> data);
    IoStatus shrink(uint32_t length);
    // Cuts the chain to the clusters that `length` needs, recording the
    // entry first.
    IoStatus cut_chain(uint32_t length);
    // The directory entry as the file stands now, and its write.
    DirEntry current_entry() const;
    IoStatus record_entry();
    // Sends the data out and syncs it, cutting off what the medium lost.
    IoStatus sync_data();
    // The length up to the file's first byte that the device lost.
    IoResult<uint32_t> length_before_lost_writes();

    std::shared_ptr<Volume> volume_;
    DosClock clock_;
    EntryPlace place_;
    DirEntry entry_;
    uint32_t size_;
    uint32_t durable_size_;  // the length whose data is known to be on the medium
    uint32_t first_cluster_;
    ChainExtent chain_;
    Cursor cursor_;
    bool modified_ = false;  // the entry on the medium is out of date
};

}  // namespace pc::fat
