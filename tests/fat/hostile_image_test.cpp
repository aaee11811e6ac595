// Damaged and hostile images: every one is answered with a device error,
// never a crash, a hang, or a write outside the volume.

#include <gtest/gtest.h>

#include <functional>

#include "card_fixture.h"
#include "pc/fat/on_disk.h"
#include "volume_probe.h"
#include "tests/support/case_name.h"
#include "tests/support/concat.h"

namespace pc::fat::testing {
namespace {

// DATA.FIL has three clusters: first, first + 1, first + 2.
struct Damage {
    const char* name;
    // Runs once on a sound card that already holds both files. The probe reaches FAT and directory
    // entries, the device the raw bytes.
    std::function<void(tools::MemoryDevice&, VolumeProbe&, uint32_t first)> apply;
    DeviceError expected;
    bool create_refused = true;  // a create cuts the file, and may mend a bad size
};

// DATA.FIL is entry 1 of the first root sector because damaged_card() adds it after ODD.TXT. The
// entry is read, changed and written back, so the fields a damage does not name keep their values.
void set_data_fil_entry(VolumeProbe& probe, const std::function<void(DirEntry&)>& change) {
    DirEntry entry = probe.entry(probe.root_sector(), 1);
    change(entry);
    probe.set_entry(probe.root_sector(), 1, entry);
}

// Field is deduced from both the member and the value, so the two types must match exactly: hence
// le16(0) and uint8_t{0} in the table rather than a plain 0. The block is copied out and back,
// which leaves the rest of the boot sector as it was. volume_start counts 512-byte sectors.
template <class Field>
void patch_boot(tools::MemoryDevice& medium, uint64_t volume_start, Field BiosParameterBlock::*field, Field value) {
    BiosParameterBlock bpb;
    uint8_t* boot = medium.bytes().data() + volume_start * 512;
    std::memcpy(&bpb, boot, sizeof bpb);
    bpb.*field = value;
    std::memcpy(boot, &bpb, sizeof bpb);
}

Le16 le16(uint16_t value) {
    Le16 field;
    field.set(value);
    return field;
}

// Damage to a chain or an entry leaves the volume mountable and gives GeneralFailure; damage to
// the boot sector or the image's length gives UnknownMedia. The card has 1024 sectors, so the link
// 0xF00 (3840) lies past its last cluster. TruncatedImage keeps the boot sector, whose sector
// count then runs past the medium's end.
const std::vector<Damage> damages = {
    {"ChainLoop", [](tools::MemoryDevice&, VolumeProbe& p, uint32_t first) { p.set_fat(first + 2, first); },
     DeviceError::GeneralFailure},
    {"ChainLoopsOnItself",
     [](tools::MemoryDevice&, VolumeProbe& p, uint32_t first) { p.set_fat(first + 1, first + 1); },
     DeviceError::GeneralFailure},
    {"ChainLeavesTheVolume", [](tools::MemoryDevice&, VolumeProbe& p, uint32_t first) { p.set_fat(first + 1, 0xF00); },
     DeviceError::GeneralFailure},
    {"ChainRunsIntoAFreeCluster", [](tools::MemoryDevice&, VolumeProbe& p, uint32_t first) { p.set_fat(first + 1, 0); },
     DeviceError::GeneralFailure},
    {"ChainRunsIntoABadCluster",
     [](tools::MemoryDevice&, VolumeProbe& p, uint32_t first) { p.set_fat(first + 1, 0xFF7); },
     DeviceError::GeneralFailure},
    {"FirstClusterOutOfRange",
     [](tools::MemoryDevice&, VolumeProbe& p, uint32_t) {
         // Past the last cluster, as a card of 1024 sectors has fewer clusters than that.
         set_data_fil_entry(p, [](DirEntry& e) { e.set_first_cluster(4000); });
     },
     DeviceError::GeneralFailure},
    {"FirstClusterOne",
     [](tools::MemoryDevice&, VolumeProbe& p, uint32_t) {
         // Data clusters are numbered from 2.
         set_data_fil_entry(p, [](DirEntry& e) { e.set_first_cluster(1); });
     },
     DeviceError::GeneralFailure},
    {"SizeLargerThanItsChain",
     [](tools::MemoryDevice&, VolumeProbe& p, uint32_t) {
         // 1537 bytes need a fourth cluster, and the chain has three.
         set_data_fil_entry(p, [](DirEntry& e) { e.file_size.set(3 * 512 + 1); });
     },
     DeviceError::GeneralFailure, false},
    {"SizeWithoutAChain",
     [](tools::MemoryDevice&, VolumeProbe& p, uint32_t) {
         // The size stays 1536 bytes, with no cluster to hold them.
         set_data_fil_entry(p, [](DirEntry& e) { e.set_first_cluster(0); });
     },
     DeviceError::GeneralFailure, false},
    {"ZeroSizedFat",
     [](tools::MemoryDevice& m, VolumeProbe&, uint32_t) {
         patch_boot(m, 0, &BiosParameterBlock::fat_size_16, le16(0));
     },
     DeviceError::UnknownMedia},
    {"FatTooSmallForTheClusters",
     [](tools::MemoryDevice& m, VolumeProbe&, uint32_t) {
         // One sector holds 341 entries of 12 bits, and this card needs three sectors of them.
         patch_boot(m, 0, &BiosParameterBlock::fat_size_16, le16(1));
     },
     DeviceError::UnknownMedia},
    {"ZeroSectorsPerCluster",
     [](tools::MemoryDevice& m, VolumeProbe&, uint32_t) {
         patch_boot(m, 0, &BiosParameterBlock::sectors_per_cluster, uint8_t{0});
     },
     DeviceError::UnknownMedia},
    {"SectorsPerClusterNotAPowerOfTwo",
     [](tools::MemoryDevice& m, VolumeProbe&, uint32_t) {
         patch_boot(m, 0, &BiosParameterBlock::sectors_per_cluster, uint8_t{3});
     },
     DeviceError::UnknownMedia},
    {"BytesPerSector1024",
     [](tools::MemoryDevice& m, VolumeProbe&, uint32_t) {
         patch_boot(m, 0, &BiosParameterBlock::bytes_per_sector, le16(1024));
     },
     DeviceError::UnknownMedia},
    {"NoFats",
     [](tools::MemoryDevice& m, VolumeProbe&, uint32_t) {
         patch_boot(m, 0, &BiosParameterBlock::fat_count, uint8_t{0});
     },
     DeviceError::UnknownMedia},
    {"BlankBootSector", [](tools::MemoryDevice& m, VolumeProbe&, uint32_t) { std::fill_n(m.bytes().begin(), 512, 0); },
     DeviceError::UnknownMedia},
    {"TruncatedImage", [](tools::MemoryDevice& m, VolumeProbe&, uint32_t) { m.bytes().resize(m.bytes().size() / 2); },
     DeviceError::UnknownMedia},
};

class HostileImage : public ::testing::TestWithParam<Damage> {};

// A FAT12 card with 512-byte clusters and a FAT of three sectors:
// ODD.TXT, then DATA.FIL.
std::unique_ptr<tools::MemoryDevice> damaged_card(const Damage& damage) {
    auto medium = tools::make_card(fat12_card(512 * 1024, 1));
    EXPECT_TRUE(tools::add_file(*medium, {"ODD.TXT"}, bytes_of("odd")).ok());
    EXPECT_TRUE(tools::add_file(*medium, {"DATA.FIL"}, pattern(3 * 512)).ok());
    auto files = tools::list_files(*medium);
    // Looked up while the card is still sound; after the damage the listing could fail.
    const uint32_t first = (*files)[1].first_cluster;
    {
        // The probe is made before the damage, since it needs a volume that mounts, and is gone
        // before the medium is handed on.
        VolumeProbe probe(*medium);
        damage.apply(*medium, probe, first);
    }
    return medium;
}

TEST_P(HostileImage, EveryRequestOnTheDamageIsADeviceError) {
    const Damage& damage = GetParam();
    Card card = Card::on(damaged_card(damage));
    const IoError expected = device_error(damage.expected);

    // The damage shows at the first request on the drive, not when the card is put in.
    auto opened = card.drive->open({"DATA.FIL"}, OpenAccess::Read);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), expected);
    auto created = card.drive->create({"DATA.FIL"}, 0);
    // The two entries with a wrong size but no bad link let the create through, as it drops the
    // old contents.
    if (damage.create_refused) {
        ASSERT_FALSE(created.ok());
        EXPECT_EQ(created.error(), expected);
    } else {
        EXPECT_TRUE(created.ok());
    }
    // A refused request leaves nothing behind that would make the flush fail.
    EXPECT_TRUE(card.drive->flush().ok());
}

// Also guards the table itself: a damage that missed its target would leave the checker with
// nothing to report.
TEST_P(HostileImage, TheCheckerReportsTheDamage) {
    auto medium = damaged_card(GetParam());
    EXPECT_FALSE(tools::check_volume(*medium).empty());
}

INSTANTIATE_TEST_SUITE_P(Damages, HostileImage, ::testing::ValuesIn(damages),
                         support::CaseName());

TEST(HostileImage, ADamagedChainInAPartitionNeverTouchesTheSectorsBeforeIt) {
    tools::FormatOptions options = fat16_card(8 * 1024 * 1024);
    options.partitioned = true;
    options.partition_start = 64;
    auto medium = tools::make_card(options);
    // Long enough for a chain of several clusters: to reach 4085 clusters, a FAT16 volume of 16320
    // sectors can have at most two sectors in each, so 5000 bytes take at least five.
    ASSERT_TRUE(tools::add_file(*medium, {"DATA.FIL"}, pattern(5000)).ok());
    const uint32_t first = (*tools::list_files(*medium))[0].first_cluster;
    {
        VolumeProbe probe(*medium);
        // The second cluster leads back to the first.
        probe.set_fat(first + 1, first);
    }
    // Sector 0 keeps the partition table; sectors 1 to 63 get a pattern, so that a stray write of
    // zeros would show too.
    std::fill_n(medium->bytes().begin() + 512, 63 * 512, 0xA5);  // the gap before the volume
    const std::vector<uint8_t> before(medium->bytes().begin(), medium->bytes().begin() + 64 * 512);
    Card card = Card::on(std::move(medium));
    EXPECT_TRUE(card.drive->open({"DATA.FIL"}, OpenAccess::Write).error().is_device());
    EXPECT_TRUE(card.drive->create({"DATA.FIL"}, 0).error().is_device());
    // The rest of the volume stays usable. These writes go to the FAT, the root and the data area,
    // and one that left out the partition's start of 64 could land in the gap.
    auto other = card.drive->create({"NEW.FIL"}, 0);
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(*(*other)->write(0, pattern(20000)), 20000u);
    EXPECT_TRUE((*other)->close().ok());
    EXPECT_TRUE(card.drive->flush().ok());
    EXPECT_EQ(std::vector<uint8_t>(card.medium->bytes().begin(), card.medium->bytes().begin() + 64 * 512), before);
}

// The partition's length bounds the volume as much as the medium's end does.
TEST(HostileImage, AVolumeLargerThanItsPartitionIsUnknownMediaAndNothingIsWritten) {
    // The volume has 16320 sectors, and a partition even one sector shorter is refused. A length
    // past the medium's end still mounts, since the medium then sets the bound.
    const struct {
        const char* what;
        uint32_t partition_sectors;  // of the card's 16384 - 64
        bool mounts;
    } cases[] = {
        {"the partition as large as the volume", 16320, true},
        {"the partition past the medium's end", 0xFFFFFF00, true},
        {"the partition one sector short", 16319, false},
        {"the partition half the volume", 8160, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tools::FormatOptions options = fat16_card(8 * 1024 * 1024);
        options.partitioned = true;
        options.partition_start = 64;
        auto medium = tools::make_card(options);
        ASSERT_TRUE(tools::add_file(*medium, {"DATA.FIL"}, pattern(5000)).ok());
        MasterBootRecord mbr;
        std::memcpy(&mbr, medium->bytes().data(), sizeof mbr);
        // Changed only after the file is in place, so that the card is built with a sound table.
        // The volume's own boot sector keeps its count of 16320.
        mbr.partitions[0].sector_count.set(c.partition_sectors);
        std::memcpy(medium->bytes().data(), &mbr, sizeof mbr);
        // Taken after the table is changed and before the medium moves into the card, so any
        // difference later is the drive's doing.
        const std::vector<uint8_t> before = medium->bytes();
        Card card = Card::on(std::move(medium));

        auto created = card.drive->create({"DATA.FIL"}, 0);
        if (c.mounts) {
            EXPECT_TRUE(created.ok());
            // A create that succeeds changes the card, so the comparison below is for the refused
            // cases only.
            continue;
        }
        ASSERT_FALSE(created.ok());
        EXPECT_EQ(created.error(), device_error(DeviceError::UnknownMedia));
        EXPECT_EQ(card.drive->open({"DATA.FIL"}, OpenAccess::Write).error(), device_error(DeviceError::UnknownMedia));
        EXPECT_TRUE(card.drive->flush().ok());
        EXPECT_TRUE(card.medium->bytes() == before) << "the card changed";
    }
}

TEST(HostileImage, ALoopingSubdirectoryIsAnErrorNotAHang) {
    auto medium = tools::make_card(fat12_card());
    ASSERT_TRUE(tools::add_directory(*medium, {"SUB"}).ok());
    // With the entries "." and ".." that makes 16 of 32 bytes, 512 in all. No free entry is left
    // to end a search early, so it has to follow the chain.
    for (int i = 0; i < 14; ++i)  // fills its one cluster
        ASSERT_TRUE(tools::add_file(*medium, {"SUB", support::concat("F", std::to_string(i))}, {}).ok());
    const uint32_t sub = (*tools::list_files(*medium))[0].first_cluster;
    {
        VolumeProbe probe(*medium);
        // The directory's only cluster now leads to itself.
        probe.set_fat(sub, sub);
    }
    Card card = Card::on(std::move(medium));
    // Neither name exists, so both searches run on through the loop and must notice it. The
    // checker below has to come to an end on it as well.
    EXPECT_EQ(card.drive->open({"SUB", "NONE"}, OpenAccess::Read).error(), device_error(DeviceError::GeneralFailure));
    EXPECT_EQ(card.drive->create({"SUB", "NEW"}, 0).error(), device_error(DeviceError::GeneralFailure));
    EXPECT_FALSE(card.problems().empty());
}

}  // namespace
}  // namespace pc::fat::testing
