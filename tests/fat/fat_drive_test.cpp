// The FAT drive on memory cards: files made, grown, cut and closed as DOS
// programs do, read back through the same engine and checked for
// consistency after every run.

#include <gtest/gtest.h>

#include <cstring>

#include "card_fixture.h"
#include "tests/support/case_name.h"

namespace pc::fat::testing {
namespace {

// Drives whole DOS-style sessions against freshly formatted memory cards and compares three views
// of the result: the bytes read back through the drive, the directory as the tools list it from
// the medium, and the consistency check's list of problems. The EachFatType tests repeat on FAT12,
// FAT16, FAT32 and a partitioned FAT16 card, while the others each use one type. Changes made
// through a file handle are examined after its close, since size and first cluster are expected in
// the directory entry then. FatRefusal runs a table of requests that must fail with a given DOS
// error.
struct TypeCase {
    const char* name;
    tools::FormatOptions options;
};

class EachFatType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(EachFatType, FilesRoundTripAndLeaveAConsistentVolume) {
    Card card = Card::formatted(GetParam().options);
    // 20603 bytes, or 40 full sectors of 512 and 123 bytes more, so the file ends inside a sector
    // and its size must come from the entry, not from the length of its chain.
    const auto big = pattern(5 * 4096 + 123);
    card.put({"DATA.FIL"}, big);
    card.put({"EMPTY.TXT"}, {}, attribute::Hidden);
    card.put({"ODD"}, bytes_of("x"));

    EXPECT_EQ(card.get({"DATA.FIL"}), big);
    EXPECT_EQ(card.get({"ODD"}), bytes_of("x"));
    auto listing = tools::list_files(*card.medium);
    ASSERT_TRUE(listing.ok());
    ASSERT_EQ(listing->size(), 3u);
    EXPECT_EQ((*listing)[0].name, "DATA.FIL");
    EXPECT_EQ((*listing)[0].size, big.size());
    EXPECT_EQ((*listing)[0].attributes, attribute::Archive);
    // Times are compared in packed form because that is all an entry can hold: DOS times count in
    // steps of two seconds.
    EXPECT_EQ((*listing)[0].date, test_time.packed_date());
    EXPECT_EQ((*listing)[0].time, test_time.packed_time());
    EXPECT_EQ((*listing)[1].name, "EMPTY.TXT");
    EXPECT_EQ((*listing)[1].size, 0u);
    // An empty file owns no cluster, which FAT records as first cluster 0.
    EXPECT_EQ((*listing)[1].first_cluster, 0u);
    // The file was made with Hidden alone; the Archive bit is added to what the caller asks for.
    EXPECT_EQ((*listing)[1].attributes, attribute::Hidden | attribute::Archive);
    EXPECT_TRUE(card.drive->flush().ok());
    EXPECT_EQ(card.problems(), std::vector<std::string>{});
}

TEST_P(EachFatType, TruncationFreesClustersAndGrowingReadsAsZeros) {
    Card card = Card::formatted(GetParam().options);
    const auto data = pattern(20000);
    card.put({"LOG.DAT"}, data);

    auto file = card.drive->open({"LOG.DAT"}, OpenAccess::ReadWrite);
    ASSERT_TRUE(file.ok());
    // The cut at 1500 falls inside the third sector, which runs from 1024 to 1535, so 36 bytes of
    // old data may remain behind the new end. Growing to 3000 brings those bytes back into the
    // file, and they must read as zeros like the rest.
    ASSERT_TRUE((*file)->set_size(1500).ok());
    ASSERT_TRUE((*file)->set_size(3000).ok());
    ASSERT_TRUE((*file)->close().ok());

    std::vector<uint8_t> expected(data.begin(), data.begin() + 1500);
    expected.resize(3000, 0);
    EXPECT_EQ(card.get({"LOG.DAT"}), expected);
    EXPECT_EQ(card.problems(), std::vector<std::string>{});

    auto again = card.drive->open({"LOG.DAT"}, OpenAccess::Write);
    ASSERT_TRUE(again.ok());
    ASSERT_TRUE((*again)->set_size(0).ok());
    ASSERT_TRUE((*again)->close().ok());
    // The listing is taken before the flush, so the close alone must have put the zero size and
    // first cluster on the medium.
    auto listing = tools::list_files(*card.medium);
    ASSERT_TRUE(listing.ok());
    EXPECT_EQ((*listing)[0].size, 0u);
    EXPECT_EQ((*listing)[0].first_cluster, 0u);
    EXPECT_TRUE(card.drive->flush().ok());
    EXPECT_EQ(card.problems(), std::vector<std::string>{});
}

// Two files written in turn have chains that interleave: cutting one to
// nothing, by the handle that wrote it, by a write of 0 bytes at its start
// after a new open, or by a create over it, frees its own clusters and no
// other.
TEST_P(EachFatType, CuttingAFileWhoseChainInterleavesFreesOnlyItsOwn) {
    // ByWriter cuts through the handle that built the chain, ByOpen and ByCreate through a new
    // handle after the first one is closed.
    enum class Cut { ByWriter, ByOpen, ByCreate };
    for (const Cut way : {Cut::ByWriter, Cut::ByOpen, Cut::ByCreate}) {
        SCOPED_TRACE(static_cast<int>(way));
        Card card = Card::formatted(GetParam().options);
        auto kept = card.drive->create({"KEPT"}, 0);
        auto cut = card.drive->create({"CUT"}, 0);
        ASSERT_TRUE(kept.ok() && cut.ok());
        std::vector<uint8_t> kept_data;
        for (uint8_t round = 0; round < 6; ++round) {
            const auto piece = pattern(4096, round);
            // Writing at size() appends. The two files take turns at 4096 bytes a round, so each
            // grows to 24576 bytes and neither can get one contiguous run of clusters.
            ASSERT_EQ(*(*kept)->write((*kept)->size(), piece), piece.size());
            ASSERT_EQ(*(*cut)->write((*cut)->size(), piece), piece.size());
            kept_data.insert(kept_data.end(), piece.begin(), piece.end());
        }
        ASSERT_TRUE((*kept)->close().ok());
        if (way == Cut::ByWriter) {
            ASSERT_TRUE((*cut)->set_size(0).ok());
            ASSERT_TRUE((*cut)->close().ok());
        } else {
            ASSERT_TRUE((*cut)->close().ok());
            // A create cuts the file by itself, while an open leaves it as it was and needs the
            // set_size(0) below.
            auto again = way == Cut::ByCreate ? card.drive->create({"CUT"}, 0)
                                              : card.drive->open({"CUT"}, OpenAccess::Write);
            ASSERT_TRUE(again.ok());
            if (way == Cut::ByOpen) {
                ASSERT_TRUE((*again)->set_size(0).ok());
            }
            ASSERT_TRUE((*again)->close().ok());
        }
        ASSERT_TRUE(card.drive->flush().ok());
        // KEPT shows whether the cut freed or reused a foreign cluster; the check after it also
        // catches clusters of CUT that were left allocated.
        EXPECT_EQ(card.get({"KEPT"}), kept_data);
        EXPECT_EQ(card.get({"CUT"}), std::vector<uint8_t>{});
        EXPECT_EQ(card.problems(), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Types, EachFatType,
                         ::testing::Values(TypeCase{"Fat12", fat12_card(256 * 1024, 2)},
                                           TypeCase{"Fat16", fat16_card()},
                                           TypeCase{"Fat32", fat32_card()},
                                           TypeCase{"Fat16InPartition",
                                                    [] {
                                                        // The lambda is called on the spot, because the
                                                        // partitioned flag has to be set on an options value
                                                        // before it goes into the case.
                                                        tools::FormatOptions o = fat16_card(20 * 1024 * 1024);
                                                        o.partitioned = true;
                                                        return o;
                                                    }()}),
                         support::CaseName());

TEST(FatWrite, OverwritesInsideTheFileKeepTheBytesAroundThem) {
    Card card = Card::formatted(fat12_card());
    auto data = pattern(3000);
    card.put({"F"}, data);
    auto file = card.drive->open({"F"}, OpenAccess::ReadWrite);
    ASSERT_TRUE(file.ok());
    const auto patch = bytes_of("patched across a sector boundary");
    // The patch is 32 bytes long and covers 500 to 531: 12 bytes at the end of the first sector
    // and 20 at the start of the second. Both sectors must keep their other bytes.
    ASSERT_EQ(*(*file)->write(500, patch), patch.size());
    ASSERT_TRUE((*file)->close().ok());
    std::copy(patch.begin(), patch.end(), data.begin() + 500);
    EXPECT_EQ(card.get({"F"}), data);
}

TEST(FatWrite, AppendingAfterReopenExtendsTheChain) {
    Card card = Card::formatted(fat12_card());
    auto data = pattern(700);
    card.put({"F"}, data);
    auto file = card.drive->open({"F"}, OpenAccess::Write);
    ASSERT_TRUE(file.ok());
    const auto more = pattern(900, 9);
    // The append starts at byte 700, which is 188 bytes into the second sector. Those 188 bytes
    // must survive although the handle was opened for writing only. The file ends at 1600, in the
    // fourth sector.
    ASSERT_EQ(*(*file)->write((*file)->size(), more), more.size());
    ASSERT_TRUE((*file)->close().ok());
    data.insert(data.end(), more.begin(), more.end());
    EXPECT_EQ(card.get({"F"}), data);
    EXPECT_EQ(card.problems(), std::vector<std::string>{});
}

TEST(FatWrite, WritingPastTheEndFillsTheGapWithZeros) {
    Card card = Card::formatted(fat12_card());
    auto file = card.drive->create({"GAP"}, 0);
    ASSERT_TRUE(file.ok());
    ASSERT_EQ(*(*file)->write(0, bytes_of("ab")), 2u);
    // The file ends at 2, so this write leaves a gap of 1298 bytes, from 2 to 1299, across three
    // sectors. The count returned is that of the caller's bytes alone, without the zeros.
    ASSERT_EQ(*(*file)->write(1300, bytes_of("cd")), 2u);
    ASSERT_TRUE((*file)->close().ok());
    std::vector<uint8_t> expected(1302, 0);
    expected[0] = 'a';
    expected[1] = 'b';
    expected[1300] = 'c';
    expected[1301] = 'd';
    EXPECT_EQ(card.get({"GAP"}), expected);
}

TEST(FatCreate, AnExistingFileIsCutToZeroInItsOwnEntry) {
    Card card = Card::formatted(fat12_card());
    card.put({"A"}, pattern(10));
    card.put({"DATA.FIL"}, pattern(5000));
    card.put({"Z"}, pattern(10));
    // DATA.FIL stands between two other files, so its place in the listing shows whether the
    // create kept the old entry or made a new one.
    auto file = card.drive->create({"DATA.FIL"}, 0);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ((*file)->size(), 0u);
    ASSERT_TRUE((*file)->close().ok());
    ASSERT_TRUE(card.drive->flush().ok());
    auto listing = tools::list_files(*card.medium);
    ASSERT_TRUE(listing.ok());
    ASSERT_EQ(listing->size(), 3u);
    EXPECT_EQ((*listing)[1].name, "DATA.FIL");
    EXPECT_EQ((*listing)[1].size, 0u);
    EXPECT_EQ((*listing)[1].first_cluster, 0u);
    EXPECT_EQ(card.problems(), std::vector<std::string>{});
}

TEST(FatLookup, NamesAreMatchedAsEightDotThreeInAnyCase) {
    Card card = Card::formatted(fat16_card());
    // The tools write this directory straight to the medium, before the first request to the
    // drive.
    ASSERT_TRUE(tools::add_directory(*card.medium, {"CARDS"}).ok());
    card.put({"DATA.FIL"}, bytes_of("x"));
    card.put({"CARDS", "LOG"}, bytes_of("y"));
    EXPECT_TRUE(card.drive->open({"data.fil"}, OpenAccess::Read).ok());
    EXPECT_TRUE(card.drive->open({"cards", "Log"}, OpenAccess::Read).ok());
    EXPECT_TRUE(card.drive->check_directory({"CARDS"}).ok());
    // An empty path names the root directory, which has no entry of its own to look up.
    EXPECT_TRUE(card.drive->check_directory({}).ok());
    EXPECT_EQ(card.get({"CARDS", "LOG"}), bytes_of("y"));
    EXPECT_EQ(card.problems(), std::vector<std::string>{});
}

struct RefusalCase {
    const char* name;
    DosPath path;
    bool create;
    // Passed to open only; cases with create set carry Read as a filler.
    OpenAccess access;
    IoError expected;
};

class FatRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FatRefusal, AnswersWithTheDosError) {
    Card card = Card::formatted(fat12_card());
    ASSERT_TRUE(tools::add_directory(*card.medium, {"SUB"}).ok());
    card.put({"RO.TXT"}, bytes_of("r"), attribute::ReadOnly);
    card.put({"PLAIN.TXT"}, bytes_of("p"));
    const RefusalCase& c = GetParam();
    auto result = c.create ? card.drive->create(c.path, 0) : card.drive->open(c.path, c.access);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.expected);
    // A refusal must come before any change: a create over RO.TXT that cut the file first and
    // checked its attribute afterwards would lose this byte.
    EXPECT_EQ(card.get({"RO.TXT"}), bytes_of("r"));
}

const IoError access_denied = IoError::dos(DosError::AccessDenied);
// The error depends on which part of the path fails. A missing last name gives FileNotFound, as
// for NONE.TXT, but a parent that is missing or is a plain file gives PathNotFound, as for NODIR\X
// and PLAIN.TXT\X. Directories and read-only files that do exist give AccessDenied.
INSTANTIATE_TEST_SUITE_P(
    Cases, FatRefusal,
    ::testing::Values(RefusalCase{"OpenDirectory", {"SUB"}, false, OpenAccess::Read, access_denied},
                      RefusalCase{"CreateOverDirectory", {"SUB"}, true, OpenAccess::Read, access_denied},
                      RefusalCase{"OpenReadOnlyForWriting", {"RO.TXT"}, false, OpenAccess::Write, access_denied},
                      RefusalCase{"OpenReadOnlyForBoth", {"RO.TXT"}, false, OpenAccess::ReadWrite, access_denied},
                      RefusalCase{"CreateOverReadOnly", {"RO.TXT"}, true, OpenAccess::Read, access_denied},
                      RefusalCase{"MissingFile", {"NONE.TXT"}, false, OpenAccess::Read,
                                  IoError::dos(DosError::FileNotFound)},
                      RefusalCase{"MissingDirectory", {"NODIR", "X"}, false, OpenAccess::Read,
                                  IoError::dos(DosError::PathNotFound)},
                      RefusalCase{"CreateInMissingDirectory", {"NODIR", "X"}, true, OpenAccess::Read,
                                  IoError::dos(DosError::PathNotFound)},
                      RefusalCase{"FileUsedAsDirectory", {"PLAIN.TXT", "X"}, false, OpenAccess::Read,
                                  IoError::dos(DosError::PathNotFound)}),
    support::CaseName());

TEST(FatLookup, ReadOnlyFilesOpenForReading) {
    Card card = Card::formatted(fat12_card());
    card.put({"RO.TXT"}, bytes_of("r"), attribute::ReadOnly);
    EXPECT_TRUE(card.drive->open({"RO.TXT"}, OpenAccess::Read).ok());
}

TEST(FatLookup, CheckDirectoryRefusesFilesAndMissingNames) {
    Card card = Card::formatted(fat12_card());
    card.put({"PLAIN.TXT"}, bytes_of("p"));
    // Here the last name counts as part of the path too, so a missing name gives PathNotFound,
    // where open would answer FileNotFound.
    EXPECT_EQ(card.drive->check_directory({"PLAIN.TXT"}).error(), IoError::dos(DosError::PathNotFound));
    EXPECT_EQ(card.drive->check_directory({"NONE"}).error(), IoError::dos(DosError::PathNotFound));
}

// FSInfo's hints as they stand on the card ("unknown" among them) are not a
// change: a session that allocates nothing writes nothing.
TEST(FatFsInfo, ASessionThatAllocatesNothingWritesNothing) {
    std::unique_ptr<tools::MemoryDevice> device = tools::make_card(fat32_card());
    ASSERT_TRUE(device);
    ASSERT_TRUE(tools::add_file(*device, {"DATA.FIL"}, bytes_of("logged")).ok());
    const uint64_t fs_info_sector = 1;
    // The 8 bytes start at 1 * 512 + 488 = 1000 and cover two 32-bit fields, each of which becomes
    // 0xFFFFFFFF.
    std::memset(device->bytes().data() + fs_info_sector * 512 + 488, 0xFF, 8);  // free count and next free: unknown
    Card card = Card::on(std::move(device));
    // Counted only once the card is set up, so that the writes of the tools that prepared it stay
    // out of the comparison.
    const uint64_t writes_before = card.medium->writes;

    // Opening for writing is not a change in itself: with no write or set_size before the close,
    // neither the file's entry nor FSInfo may be written, not even by the flush.
    auto file = card.drive->open({"DATA.FIL"}, OpenAccess::Write);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE((*file)->close().ok());
    ASSERT_TRUE(card.drive->flush().ok());

    EXPECT_EQ(card.medium->writes, writes_before);
}

}  // namespace
}  // namespace pc::fat::testing
