#pragma once
// Looking at and changing a card's FAT and directory sectors directly, for
// tests that need a particular layout or a particular damage.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "pc/fat/directory.h"
#include "pc/fat/volume.h"
#include "pc/tools/borrowed_device.h"
#include "pc/tools/memory_device.h"

namespace pc::fat::testing {

class VolumeProbe {
public:
    explicit VolumeProbe(tools::MemoryDevice& medium) {
        auto mounted = Volume::mount(borrowed_device(medium));
        EXPECT_TRUE(mounted.ok());
        if (mounted.ok())
            volume_ = *mounted;
    }

    Volume& volume() { return *volume_; }
    const Geometry& geometry() { return volume_->geometry(); }

    uint32_t fat(uint32_t cluster) { return *volume_->fat().get(cluster); }
    void set_fat(uint32_t cluster, uint32_t value) {
        EXPECT_TRUE(volume_->fat().set(cluster, value).ok());
        EXPECT_TRUE(volume_->fat().flush().ok());
    }

    // The root directory's first sector, as a volume sector number.
    uint32_t root_sector() {
        const Geometry& g = geometry();
        return g.fixed_root() ? g.root_dir_sector : g.cluster_sector(g.root_cluster);
    }

    DirEntry entry(uint32_t sector, uint32_t slot) {
        std::array<uint8_t, 512> data{};
        EXPECT_TRUE(volume_->io().read(sector, data).ok());
        DirEntry e;
        std::memcpy(&e, data.data() + slot * sizeof e, sizeof e);
        return e;
    }
    void set_entry(uint32_t sector, uint32_t slot, const DirEntry& e) {
        EXPECT_TRUE(write_entry(*volume_, EntryPlace{sector, slot}, e).ok());
    }

private:
    std::shared_ptr<Volume> volume_;
};

}  // namespace pc::fat::testing
