// Directory entries that other systems leave: long-name pieces are passed
// over and never written, deleted entries are reused.

#include <gtest/gtest.h>

#include <cstring>

#include "card_fixture.h"
#include "volume_probe.h"

namespace pc::fat::testing {
namespace {

// Plants raw directory entries on a card and checks how the drive and the entry helpers treat
// them. The two card tests edit the root sector through VolumeProbe while they still own the
// medium, and only then hand it to Card::on, so the drive starts from the doctored directory.
// Requests then go through the drive, and the result is read from the medium itself. The last two
// tests need no card: they check name packing and classify on entries built in memory.
DirEntry long_name_piece(const char* looks_like) {
    DirEntry piece;
    std::memcpy(piece.name.data(), looks_like, 11);
    // 0x41 is 0x40, the flag of the last piece, plus sequence number 1.
    piece.name[0] = 0x41;  // the last (and only) piece
    piece.attributes = long_name_attributes;
    piece.nt_reserved = 0;
    piece.create_time_tenths = 0x5A;  // checksum
    piece.first_cluster_low.set(0);
    return piece;
}

// A root of: a long-name piece whose bytes spell "DATA    FIL", then
// LONGNA~1.TXT, as another system would write "long name.txt".
struct CardWithLongName : ::testing::Test {
    void SetUp() override {
        auto medium = tools::make_card(fat12_card());
        ASSERT_TRUE(tools::add_file(*medium, {"LONGNA~1.TXT"}, bytes_of("long")).ok());
        VolumeProbe probe(*medium);
        root = probe.root_sector();
        // The short entry is copied out before slot 0 is overwritten, since add_file put it there
        // and this is its only copy.
        const DirEntry short_entry = probe.entry(root, 0);
        piece = long_name_piece("ADATA   FIL");
        piece.name[1] = 'D';
        probe.set_entry(root, 0, piece);
        probe.set_entry(root, 1, short_entry);
        card = Card::on(std::move(medium));
    }

    DirEntry entry(uint32_t slot) { return VolumeProbe(*card.medium).entry(root, slot); }

    Card card;
    uint32_t root = 0;
    DirEntry piece;
};

// Compares whole entries byte for byte, so a change in any field shows; this relies on DirEntry
// having no padding.
bool same_bytes(const DirEntry& a, const DirEntry& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(CardWithLongName, ThePieceIsNeitherFoundNorWritten) {
    EXPECT_EQ(card.get({"LONGNA~1.TXT"}), bytes_of("long"));
    auto data_fil = card.drive->open({"DDATA.FIL"}, OpenAccess::Read);
    ASSERT_FALSE(data_fil.ok());
    EXPECT_EQ(data_fil.error(), IoError::dos(DosError::FileNotFound));

    // The new file needs a free slot: 0 holds the piece and 1 the short entry, so it is expected
    // in slot 2.
    card.put({"NEW.TXT"}, bytes_of("new"));
    auto cut = card.drive->create({"LONGNA~1.TXT"}, 0);
    ASSERT_TRUE(cut.ok());
    ASSERT_TRUE((*cut)->close().ok());

    EXPECT_TRUE(same_bytes(entry(0), piece));
    EXPECT_EQ(entry_name(entry(1)), "LONGNA~1.TXT");
    EXPECT_EQ(entry_name(entry(2)), "NEW.TXT");
    EXPECT_EQ(card.problems(), std::vector<std::string>{});
}

TEST(FatDirectory, ADeletedEntryIsReusedInPlace) {
    auto medium = tools::make_card(fat12_card());
    for (const char* name : {"A", "B", "C"})
        ASSERT_TRUE(tools::add_file(*medium, {name}, {}).ok());
    {
        VolumeProbe probe(*medium);
        DirEntry b = probe.entry(probe.root_sector(), 1);
        // Only the first byte changes, as in a DOS delete. B is empty and owns no clusters, so
        // there is no chain to free as well.
        b.name[0] = static_cast<char>(dir_deleted_marker);
        probe.set_entry(probe.root_sector(), 1, b);
    }
    Card card = Card::on(std::move(medium));
    EXPECT_EQ(card.drive->open({"B"}, OpenAccess::Read).error(), IoError::dos(DosError::FileNotFound));
    card.put({"D"}, bytes_of("d"));
    auto listing = tools::list_files(*card.medium);
    ASSERT_TRUE(listing.ok());
    ASSERT_EQ(listing->size(), 3u);
    // Order tells reuse from appending: D in B's slot lists as A, D, C, while a new slot at the
    // end would give A, C, D.
    EXPECT_EQ((*listing)[1].name, "D");
}

TEST(FatDirectory, NamesStartingWithE5AreStoredEscaped) {
    // The hex escape ends before X, which is not a hex digit.
    const std::string name = "\xE5X.TXT";
    const FcbName fcb = fcb_name(name);
    // An unescaped 0xE5 would mark the entry as deleted. The cast is needed because char may be
    // signed.
    EXPECT_EQ(static_cast<uint8_t>(fcb[0]), dir_e5_escape);
    DirEntry entry;
    entry.name = fcb;
    EXPECT_EQ(entry_name(entry), name);
    EXPECT_EQ(classify(entry), EntryKind::Live);
}

TEST(FatDirectory, EntriesAreClassifiedByTheirFirstByteAndAttributes) {
    struct Case {
        uint8_t first;
        uint8_t attributes;
        EntryKind kind;
    };
    // Long-name pieces are told by the low six attribute bits: 0xCF & 0x3F is 0x0F, so it is a
    // piece, but 0x3F keeps two more bits set and stays live.
    for (const Case& c :
         {Case{0x00, 0x20, EntryKind::End}, Case{0xE5, 0x20, EntryKind::Deleted}, Case{0x41, 0x0F, EntryKind::LongName},
          Case{0x41, 0xCF, EntryKind::LongName}, Case{0x41, 0x3F, EntryKind::Live}, Case{'A', 0x08, EntryKind::Live},
          Case{'A', 0x10, EntryKind::Live}, Case{0x05, 0x00, EntryKind::Live}}) {
        DirEntry entry;
        entry.name.fill(' ');
        entry.name[0] = static_cast<char>(c.first);
        entry.attributes = c.attributes;
        EXPECT_EQ(classify(entry), c.kind) << int(c.first) << " " << int(c.attributes);
    }
}

}  // namespace
}  // namespace pc::fat::testing
