// The FAT drive when the medium misbehaves: write-protected, not ready,
// failing sectors. Every failed request leaves a consistent volume, and a
// retry after the fault picks up where it stopped.

#include <gtest/gtest.h>

#include "card_fixture.h"
#include "pc/fat/fat_table.h"
#include "pc/host/fat_card_drive.h"
#include "pc/sim/faulty_device.h"
#include "pc/tools/borrowed_device.h"

namespace pc::fat::testing {
namespace {

// A drive behind a faulty device on a formatted memory card.
struct FaultyCard {
    std::unique_ptr<tools::MemoryDevice> medium;
    std::shared_ptr<sim::MediumFaults> faults = std::make_shared<sim::MediumFaults>();
    std::unique_ptr<Drive> drive;

    explicit FaultyCard(const tools::FormatOptions& options) : medium(tools::make_card(options)) {
        drive = make_fat_drive(std::make_unique<sim::FaultyDevice>(tools::borrowed_device(*medium), faults),
                               [] { return test_time; });
    }
};

TEST(FatWriteProtect, RefusesOnlyTheRequestsThatWouldChangeTheMedium) {
    auto medium = tools::make_card(fat12_card());
    ASSERT_TRUE(tools::add_file(*medium, {"DATA.FIL"}, pattern(3000)).ok());
    medium->set_read_only(true);
    const std::vector<uint8_t> before = medium->bytes();
    Card card = Card::on(std::move(medium));
    const uint64_t writes_before = card.medium->writes;
    const IoError protect = device_error(DeviceError::WriteProtected);

    auto file = card.drive->open({"DATA.FIL"}, OpenAccess::ReadWrite);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ((*file)->write(0, bytes_of("x")).error(), protect);
    EXPECT_EQ((*file)->write(5000, bytes_of("x")).error(), protect);
    EXPECT_TRUE((*file)->set_size(3000).ok());
    EXPECT_EQ((*file)->set_size(0).error(), protect);
    EXPECT_EQ((*file)->set_size(4000).error(), protect);
    std::vector<uint8_t> head(10);
    EXPECT_EQ(*(*file)->read(0, head), 10u);
    EXPECT_TRUE((*file)->close().ok());

    EXPECT_EQ(card.drive->create({"NEW.FIL"}, 0).error(), protect);
    EXPECT_EQ(card.drive->create({"DATA.FIL"}, 0).error(), protect);
    EXPECT_TRUE(card.drive->flush().ok());
    EXPECT_EQ(card.medium->bytes(), before);
    EXPECT_EQ(card.medium->writes, writes_before);
}

TEST(FatWriteProtect, AWriteAnsweredWriteProtectedChangesNothingAndCanBeRetried) {
    FaultyCard card(fat12_card());
    auto file = card.drive->create({"DATA.FIL"}, 0);
    ASSERT_TRUE(file.ok());
    card.faults->fail_next_write(SectorStatus::WriteProtected);
    EXPECT_EQ((*file)->write(0, pattern(1000)).error(), device_error(DeviceError::WriteProtected));
    EXPECT_EQ((*file)->size(), 0u);
    card.faults->write_protected = false;
    EXPECT_EQ(*(*file)->write(0, pattern(1000)), 1000u);
    ASSERT_TRUE((*file)->close().ok());
    EXPECT_EQ(*tools::read_file(*card.medium, {"DATA.FIL"}), pattern(1000));
    EXPECT_EQ(tools::check_volume(*card.medium), std::vector<std::string>{});
}

TEST(FatMount, AMediumThatIsNotReadyIsReportedAndMountedOnceItIs) {
    FaultyCard card(fat12_card());
    card.faults->removed = true;
    EXPECT_EQ(card.drive->open({"X"}, OpenAccess::Read).error(), device_error(DeviceError::NotReady));
    EXPECT_TRUE(card.drive->flush().ok());  // a reset does not mount
    card.faults->removed = false;
    EXPECT_EQ(card.drive->open({"X"}, OpenAccess::Read).error(), IoError::dos(DosError::FileNotFound));
}

TEST(FatMount, AReadErrorIsAReadFault) {
    FaultyCard card(fat12_card());
    card.faults->unreadable = true;
    EXPECT_EQ(card.drive->check_directory({}).error(), device_error(DeviceError::ReadFault));
}

TEST(FatWriteFault, AFailedSectorEndsTheWriteAndLeavesTheFileAsFarAsItGot) {
    FaultyCard card(fat12_card());
    auto file = card.drive->create({"DATA.FIL"}, 0);
    ASSERT_TRUE(file.ok());
    const std::vector<uint8_t> block(512, ' ');
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(*(*file)->write((*file)->size(), block), 512u);
    card.faults->fail_next_write(SectorStatus::Error);
    EXPECT_EQ((*file)->write((*file)->size(), block).error(), device_error(DeviceError::WriteFault));
    EXPECT_EQ((*file)->size(), 10 * 512u);
    ASSERT_TRUE((*file)->close().ok());
    EXPECT_EQ(tools::check_volume(*card.medium), std::vector<std::string>{});
    EXPECT_EQ(tools::read_file(*card.medium, {"DATA.FIL"})->size(), 10 * 512u);
}

TEST(FatWriteFault, AFailedCloseCanBeRetried) {
    FaultyCard card(fat12_card());
    auto file = card.drive->create({"DATA.FIL"}, 0);
    ASSERT_TRUE(file.ok());
    ASSERT_EQ(*(*file)->write(0, pattern(4000)), 4000u);
    card.faults->fail_next_write(SectorStatus::NotReady);
    EXPECT_EQ((*file)->close().error(), device_error(DeviceError::NotReady));
    EXPECT_EQ((*file)->close().error(), device_error(DeviceError::NotReady));
    card.faults->removed = false;
    EXPECT_TRUE((*file)->close().ok());
    EXPECT_EQ(*tools::read_file(*card.medium, {"DATA.FIL"}), pattern(4000));
    EXPECT_EQ(tools::check_volume(*card.medium), std::vector<std::string>{});
}

// A FAT write that fails as DOS's write of 0 bytes frees an old file's
// chain. Before, the fill went on writing blocks into the clusters that
// the card's FAT still gave to the old chain.
TEST(FatMetadataFault, NoDataGoesOutAfterAFailedFatWriteAndTheCloseWritesTheFatOnceMore) {
    FaultyCard card(fat12_card());
    ASSERT_TRUE(tools::add_file(*card.medium, {"DATA.FIL"}, pattern(9000, 2)).ok());
    ASSERT_TRUE(tools::add_file(*card.medium, {"OTHER.TXT"}, pattern(3000)).ok());
    auto file = card.drive->open({"DATA.FIL"}, OpenAccess::Write);
    ASSERT_TRUE(file.ok());
    card.faults->fail_write_number = card.faults->sector_writes + 2;  // the entry first, then the FAT
    EXPECT_EQ((*file)->set_size(0).error(), device_error(DeviceError::WriteFault));

    const uint64_t writes = card.faults->sector_writes;
    EXPECT_EQ((*file)->write(0, std::vector<uint8_t>(512, ' ')).error(), device_error(DeviceError::WriteFault));
    EXPECT_EQ((*file)->set_size(4000).error(), device_error(DeviceError::WriteFault));
    EXPECT_EQ(card.faults->sector_writes, writes);
    EXPECT_TRUE((*file)->close().ok());

    EXPECT_EQ(tools::check_volume(*card.medium), std::vector<std::string>{});
    EXPECT_EQ(tools::read_file(*card.medium, {"DATA.FIL"})->size(), 0u);
    EXPECT_EQ(*tools::read_file(*card.medium, {"OTHER.TXT"}), pattern(3000));
}

// The close cannot read the sector of the file's entry. Before, the entry
// was never written and every cluster of the fill was lost.
TEST(FatMetadataFault, AnEntryThatTheCloseCouldNotRecordIsWrittenByTheDrivesFlush) {
    FaultyCard card(fat12_card());
    auto file = card.drive->create({"DATA.FIL"}, 0);
    ASSERT_TRUE(file.ok());
    ASSERT_EQ(*(*file)->write(0, pattern(20 * 512)), 20 * 512u);
    card.faults->fail_read_number = card.faults->reads + 1;
    EXPECT_EQ((*file)->close().error(), device_error(DeviceError::ReadFault));
    EXPECT_EQ(tools::check_volume(*card.medium), std::vector<std::string>{"20 lost clusters"});

    EXPECT_TRUE(card.drive->flush().ok());
    EXPECT_EQ(tools::check_volume(*card.medium), std::vector<std::string>{});
    EXPECT_EQ(*tools::read_file(*card.medium, {"DATA.FIL"}), pattern(20 * 512));
}

// Each notice as its name: the face's own words are tested with the face.
struct NamedNotices final : host::CardNotices {
    std::string no_fat(const host::CardPlace&, const host::UnformattedMedium&) const override { return "no FAT"; }
    std::string oversized_volume(const host::CardPlace&) const override { return "oversized"; }
    std::string damaged_volume(const host::CardPlace&) const override { return "damaged"; }
    std::string unwritten_metadata(const host::CardPlace& card) const override { return "unwritten: " + card.path; }
    std::string volume_label(const host::CardPlace&, const std::string&) const override { return "label"; }
    std::string no_free_space(const std::string&) const override { return "no free space"; }
};

// The second FAT copy refused at the close, and again, or not, at the end
// of the run: the card's own drive tells the user to repair it only when
// the end could not mend it.
TEST(FatMetadataFault, FatCopiesThatTheCardRefusesTwiceAreLeftToTheCheckerWithANotice) {
    for (const bool refused_again : {false, true}) {
        SCOPED_TRACE(refused_again ? "refused again" : "refused once");
        auto medium = tools::make_card(fat12_card());
        auto faults = std::make_shared<sim::MediumFaults>();
        std::vector<std::string> notices;
        host::CardPlace place;
        place.path = "card.img";
        host::FatCardDrive made = host::fat_card_drive(
            std::make_shared<sim::FaultyDevice>(tools::borrowed_device(*medium), faults), place, NamedNotices{},
            [] { return test_time; }, [&](const std::string& notice) { notices.push_back(notice); });
        auto file = made.drive->create({"DATA.FIL"}, 0);
        ASSERT_TRUE(file.ok());
        ASSERT_EQ(*(*file)->write(0, pattern(3000)), 3000u);
        faults->fail_write_number = faults->sector_writes + 2;  // one FAT sector in each copy
        EXPECT_EQ((*file)->close().error(), device_error(DeviceError::WriteFault));
        if (refused_again)
            faults->fail_next_write(SectorStatus::Error);

        EXPECT_EQ(made.drive->flush().ok(), !refused_again);
        EXPECT_EQ(tools::check_volume(*medium).empty(), !refused_again);
        EXPECT_TRUE(made.drive->flush().ok());  // the card takes them now: nothing more to hear
        EXPECT_EQ(notices,
                  refused_again ? std::vector<std::string>{"unwritten: card.img"} : std::vector<std::string>{});
        EXPECT_EQ(tools::check_volume(*medium), std::vector<std::string>{});
        EXPECT_EQ(*tools::read_file(*medium, {"DATA.FIL"}), pattern(3000));
    }
}

// A power cut in the middle of a fill: what reached the medium is data,
// then FAT sectors; the directory entry comes last. The image then has
// only lost clusters, and the other files are intact.
TEST(FatWriteOrder, AFillCutOffLeavesOnlyLostClusters) {
    auto medium = tools::make_card(fat32_card());
    ASSERT_TRUE(tools::add_file(*medium, {"OTHER.TXT"}, pattern(3000)).ok());
    Card card = Card::on(std::move(medium));
    auto file = card.drive->create({"DATA.FIL"}, 0);
    ASSERT_TRUE(file.ok());
    const std::vector<uint8_t> block(512, ' ');
    // One-sector clusters, 128 FAT32 entries a sector: more FAT sectors than the cache holds.
    const size_t blocks = (FatTable::default_cache_sectors + 50) * 128;
    for (size_t i = 0; i < blocks; ++i)
        ASSERT_EQ(*(*file)->write((*file)->size(), block), 512u);
    tools::MemoryDevice snapshot(card.medium->bytes());
    const std::vector<std::string> problems = tools::check_volume(snapshot);
    ASSERT_FALSE(problems.empty());  // the FAT cache had to give up sectors
    for (const std::string& problem : problems)
        EXPECT_TRUE(problem.find("lost clusters") != std::string::npos || problem.find("FSInfo") != std::string::npos)
            << problem;
    EXPECT_EQ(*tools::read_file(snapshot, {"OTHER.TXT"}), pattern(3000));
    EXPECT_EQ(tools::read_file(snapshot, {"DATA.FIL"})->size(), 0u);
}

// DOS's create of an existing file, the card pulled out at each of the
// sector writes of the create and the close in turn: the entry lets go of
// the old chain before the FAT frees it, so the card holds the old file
// whole or an empty one, with at worst clusters that nothing claims or FAT
// copies out of step, and the other file as it was.
TEST(FatWriteOrder, ACreateOverAnOldFileCutOffAnywhereLeavesItWholeOrEmpty) {
    for (uint64_t n = 1;; ++n) {
        SCOPED_TRACE("the card pulled out at sector write " + std::to_string(n));
        FaultyCard card(fat12_card());
        ASSERT_TRUE(tools::add_file(*card.medium, {"OTHER.TXT"}, pattern(3000)).ok());
        ASSERT_TRUE(tools::add_file(*card.medium, {"DATA.FIL"}, pattern(5000, 2)).ok());
        card.faults->fail_write_number = n;
        card.faults->fail_with = SectorStatus::NotReady;
        auto file = card.drive->create({"DATA.FIL"}, 0);
        const bool done = file.ok() && (*file)->close().ok();
        const bool struck = card.faults->sector_writes == n;
        EXPECT_EQ(done, !struck);
        for (const std::string& problem : tools::check_volume(*card.medium))
            EXPECT_TRUE(struck && (problem.find("lost clusters") != std::string::npos ||
                                   problem.find("differs from the first") != std::string::npos))
                << problem;
        EXPECT_EQ(*tools::read_file(*card.medium, {"OTHER.TXT"}), pattern(3000));
        const auto data = tools::read_file(*card.medium, {"DATA.FIL"});
        ASSERT_TRUE(data.ok());
        EXPECT_TRUE(data->empty() || (struck && *data == pattern(5000, 2))) << data->size() << " bytes";
        if (!struck)
            break;
    }
}

}  // namespace
}  // namespace pc::fat::testing
