/*
 * Keeps a program's handles as a fixed array of slots in which a null pointer means free.
 * Installing a file fills the lowest null slot, taking or closing empties one, and the slot's file
 * pointer tells file handles from device handles.
 */
#include "pc/dos/handle_table.h"

#include "pc/base/unexamined.h"

namespace pc::inline dos {

HandleTable::HandleTable(StdStream& input, StdStream& output, StdStream& nul) {
    entries_.resize(limit);
    StdStream* devices[] = {&input, &output, &output, &nul, &nul};
    for (size_t h = 0; h < std::size(devices); ++h) {
        entries_[h] = std::make_unique<HandleEntry>();
        entries_[h]->stream = devices[h];
        entries_[h]->access = OpenAccess::ReadWrite;
    }
}

int HandleTable::lowest_free() const {
    for (int h = 0; h < limit; ++h)
        if (!entries_[h])
            return h;
    return -1;
}

int HandleTable::install(std::unique_ptr<OpenFile> file, int drive, OpenAccess access) {
    const int handle = lowest_free();
    entries_[handle] = std::make_unique<HandleEntry>();
    entries_[handle]->file = std::move(file);
    entries_[handle]->drive = drive;
    entries_[handle]->access = access;
    return handle;
}

// Moving out leaves null in the slot, which is what lowest_free looks for.
std::unique_ptr<HandleEntry> HandleTable::take(int handle) { return std::move(entries_[handle]); }

void HandleTable::close_all_files() {
    for (auto& entry : entries_) {
        if (entry && entry->file) {
            std::unique_ptr<OpenFile> file = std::move(entry->file);
            // The slot is emptied before the close, so the handle is free even when the close
            // fails.
            entry.reset();
            nobody_to_tell(file->close());
        }
    }
}

int HandleTable::open_files() const {
    int count = 0;
    for (const auto& entry : entries_)
        count += entry && entry->file ? 1 : 0;
    return count;
}

}  // namespace pc::dos
