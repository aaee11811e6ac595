// The FAT engine fed an arbitrary image and an arbitrary sequence of
// requests on it (open, create, write, cut, read, close, flush), as the
// kernel makes them. It must never crash, hang, write its first sector or
// outside the medium; and a volume that the consistency check finds clean
// (and whose directories hold nothing past their end) must be clean again
// once every file is closed.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "pc/fat/fat_drive.h"
#include "pc/tools/card_files.h"
#include "pc/tools/check.h"
#include "pc/tools/memory_device.h"
#include "tests/fuzz/fuzz_image.h"

namespace {

constexpr size_t largest_image = 1024 * 1024;

const pc::DosPath paths[] = {
    {"DATA.FIL"}, {"A.TXT"}, {"LOGS"}, {"LOGS", "OLD.LOG"}, {"LOGS", "NEW.TXT"}, {"NO", "SUCH.TXT"},
};

struct Slot {
    std::unique_ptr<pc::OpenFile> file;
    size_t path = 0;
};

class Session {
public:
    explicit Session(pc::Drive& drive) : drive_(drive) {}

    void step(FuzzedDataProvider& input) {
        const int kind = input.ConsumeIntegralInRange(0, 7);
        Slot& slot = slots_[input.ConsumeIntegralInRange<size_t>(0, slots_.size() - 1)];
        const size_t path = input.ConsumeIntegralInRange<size_t>(0, std::size(paths) - 1);
        const uint32_t offset = input.ConsumeIntegralInRange<uint32_t>(0, 1 << 20);
        const uint32_t length = input.ConsumeIntegralInRange<uint32_t>(0, 1 << 16);
        switch (kind) {
        case 0: open(slot, path, static_cast<pc::OpenAccess>(input.ConsumeIntegralInRange(0, 2))); break;
        case 1: create(slot, path, input.ConsumeIntegral<uint8_t>()); break;
        case 2:
            if (slot.file) {
                std::vector<uint8_t> data(length, static_cast<uint8_t>(offset));
                (void)slot.file->write(offset, data);
            }
            break;
        case 3:
            if (slot.file)
                (void)slot.file->set_size(offset);
            break;
        case 4:
            if (slot.file) {
                std::vector<uint8_t> data(length);
                (void)slot.file->read(offset, data);
            }
            break;
        case 5: close(slot); break;
        case 6: (void)drive_.flush(); break;
        default: (void)drive_.check_directory(paths[path]); break;
        }
    }

    void close_all() {
        for (Slot& slot : slots_)
            close(slot);
        (void)drive_.flush();
    }

private:
    // One handle per file: two views of one chain are not what DOS programs make here.
    bool in_use(size_t path) const {
        for (const Slot& slot : slots_)
            if (slot.file && slot.path == path)
                return true;
        return false;
    }
    void open(Slot& slot, size_t path, pc::OpenAccess access) {
        close(slot);
        if (in_use(path))
            return;
        if (auto opened = drive_.open(paths[path], access))
            slot = Slot{std::move(*opened), path};
    }
    void create(Slot& slot, size_t path, uint8_t attributes) {
        close(slot);
        if (in_use(path))
            return;
        if (auto created = drive_.create(paths[path], attributes))
            slot = Slot{std::move(*created), path};
    }
    void close(Slot& slot) {
        if (slot.file)
            (void)slot.file->close();
        slot.file.reset();
    }

    pc::Drive& drive_;
    std::array<Slot, 3> slots_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // The requests come from the end of the input, the image from its start.
    const int requests = input.ConsumeIntegralInRange(0, 24);
    std::vector<uint8_t> script;
    for (int i = 0; i < requests * 16 && input.remaining_bytes() > 0; ++i)
        script.push_back(input.ConsumeIntegral<uint8_t>());
    const std::vector<uint8_t> rest = input.ConsumeRemainingBytes<uint8_t>();
    pc::tools::MemoryDevice medium(fuzz::image_from(rest, largest_image));
    const bool clean = pc::tools::check_volume(medium).empty() && fuzz::directories_end_cleanly(medium);
    {
        auto drive = pc::fat::make_fat_drive(std::make_unique<fuzz::GuardedDevice>(medium),
                                             [] { return pc::DosDateTime{2026, 1, 2, 3, 4, 5}; });
        Session session(*drive);
        FuzzedDataProvider steps(script.data(), script.size());
        for (int i = 0; i < requests && steps.remaining_bytes() > 0; ++i)
            session.step(steps);
        session.close_all();
    }
    if (clean && !pc::tools::check_volume(medium).empty())
        std::abort();
    (void)pc::tools::list_files(medium);
    (void)pc::tools::card_space(medium);
    return 0;
}
