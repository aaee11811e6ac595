#pragma once
// A program's handle table: twenty entries, the first five on devices
// (standard input, output, error, auxiliary, printer), the rest free for
// files, each with its file pointer.

#include <cstdint>
#include <memory>
#include <vector>

#include "pc/dos/drive.h"
#include "pc/dos/std_stream.h"

namespace pc::inline dos {

struct HandleEntry {
    StdStream* stream = nullptr;  // a device handle
    std::unique_ptr<OpenFile> file;
    int drive = 0;
    uint32_t position = 0;
    OpenAccess access = OpenAccess::Read;
    bool written = false;
};

class HandleTable {
public:
    static constexpr int limit = 20;

    // Standard input on `input`, output and error on `output`, auxiliary
    // and printer on `nul`.
    HandleTable(StdStream& input, StdStream& output, StdStream& nul);

    // Nothing for a handle out of range or free. Every write asks it.
    HandleEntry* entry(int handle) const {
        return handle >= 0 && handle < limit ? entries_[static_cast<size_t>(handle)].get() : nullptr;
    }
    // The lowest free handle; -1 when all are taken.
    int lowest_free() const;
    // Puts `file` into the lowest free handle, which the caller made sure of.
    int install(std::unique_ptr<OpenFile> file, int drive, OpenAccess access);
    // The handle is free afterwards.
    std::unique_ptr<HandleEntry> take(int handle);
    // Closes every file handle, answers unheard; device handles stay.
    void close_all_files();
    int open_files() const;

private:
    std::vector<std::unique_ptr<HandleEntry>> entries_;
};

}  // namespace pc::dos
