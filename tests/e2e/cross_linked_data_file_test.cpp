// The built programs on cards whose DATA.FIL shares clusters with another
// entry: a file in the root, a subdirectory, a file inside it, the FAT32
// root directory. Emptying or filling DATA.FIL would destroy what the
// other entry holds, so both programs refuse the card as a damaged medium
// and write nothing. The same cards without the damage are prepared as
// usual, every other file kept.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "tests/e2e/fat_image.h"
#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/concat.h"
#include "tests/support/host_file.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace {

using e2e::FatImage;

// Directory entry names are written as they lie on the card: eight bytes of name and three of
// extension, padded with spaces and without a dot, since FatImage compares 11 raw bytes.
constexpr char data_fil[] = "DATA    FIL";
constexpr char log_txt[] = "LOG     TXT";
constexpr char sub[] = "SUB        ";
constexpr char inner_txt[] = "INNER   TXT";

// 3000 bytes at 512 a cluster take 5 full clusters and 440 bytes of a sixth, so the indexes 3 and
// 4 used below are inside the chain and not at its ends.
const std::string log_text(3000, 'L');    // six clusters
const std::string inner_text(1500, 'I');  // three clusters

struct Card {
    const char* name;
    const char* mkfs_options;
    int kib;
};

const Card fat16{"Fat16", "-F 16 -s 1", 4096};
// FAT32 needs at least 65525 clusters. At one 512-byte sector each, 34 MiB gives 69632 sectors,
// which leaves enough after the FATs.
const Card fat32{"Fat32", "-F 32 -s 1", 34 * 1024};

// `apply` changes only the image in memory; the test writes it back to the card. An empty one also
// selects the other set of expectations, those of a card that is prepared.
struct Sharing {
    const char* name;
    std::function<void(FatImage&)> apply;  // empty: the card as made
};

struct Case {
    Card card;
    Sharing sharing;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.card.name << "_" << c.sharing.name; }

// Counts from 0. at() throws when the chain is shorter than the case assumes, so a wrong layout
// fails the test instead of damaging some other place.
uint32_t cluster_of(const FatImage& i, const char* name, size_t index) {
    return i.chain(i.first_cluster(name)).at(index);
}

// Sharing is made either by moving an entry's first cluster or by relinking a chain in the FAT. In
// DataFileRunsIntoAnotherFile, DATA.FIL's only cluster gets LOG.TXT's fifth (index 4) in place of
// its end mark, so its chain becomes three clusters: its own and the last two of LOG.TXT.
const Sharing sharings_on_every_card[] = {
    {"Undamaged", {}},
    {"DataFileStartsAtAnotherFile", [](FatImage& i) { i.set_first_cluster(data_fil, i.first_cluster(log_txt)); }},
    {"DataFileStartsInsideAnotherFile",
     [](FatImage& i) { i.set_first_cluster(data_fil, cluster_of(i, log_txt, 3)); }},
    {"DataFileRunsIntoAnotherFile",
     [](FatImage& i) { i.set_fat(i.first_cluster(data_fil), cluster_of(i, log_txt, 4)); }},
    {"AnotherFileRunsIntoDataFile",
     [](FatImage& i) { i.set_fat(i.chain(i.first_cluster(log_txt)).back(), i.first_cluster(data_fil)); }},
    {"DataFileStartsAtASubdirectory", [](FatImage& i) { i.set_first_cluster(data_fil, i.first_cluster(sub)); }},
    {"DataFileStartsInASubdirectorysSecondCluster",
     [](FatImage& i) { i.set_first_cluster(data_fil, cluster_of(i, sub, 1)); }},
    {"DataFileStartsInsideAFileInASubdirectory",
     [](FatImage& i) { i.set_first_cluster(data_fil, cluster_of(i, inner_txt, 1)); }},
};

// Only a FAT32 root is a cluster chain that a file can share; a FAT16 root has a fixed place
// outside the clusters.
const Sharing sharings_with_the_fat32_root[] = {
    {"DataFileStartsAtTheRootCluster", [](FatImage& i) { i.set_first_cluster(data_fil, i.g.root_cluster); }},
    {"DataFileStartsInTheRootsSecondCluster",
     [](FatImage& i) { i.set_first_cluster(data_fil, i.chain(i.g.root_cluster).at(1)); }},
};

// Two cards with eight sharings each and the two of the FAT32 root make 18 cases.
std::vector<Case> cases() {
    std::vector<Case> all;
    for (const Card& card : {fat16, fat32})
        for (const Sharing& sharing : sharings_on_every_card)
            all.push_back({card, sharing});
    for (const Sharing& sharing : sharings_with_the_fat32_root)
        all.push_back({fat32, sharing});
    return all;
}

class CrossLinkedDataFile : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (!support::have_tool("mkfs.fat") || !support::have_tool("mcopy") || !support::have_tool("fsck.fat"))
            GTEST_SKIP() << "dosfstools and mtools are needed";
    }

    // LOG.TXT and a one-cluster DATA.FIL in the root, SUB with INNER.TXT and
    // twenty more files (two clusters of entries), and twenty files in the
    // root too, so that a FAT32 root has two clusters.
    void make_card(const Card& card) {
        e2e::make_image(image, card.mkfs_options, card.kib);
        const std::string files = scratch / "files";
        std::string names;
        support::shell("mkdir " + support::shell_quoted(files));
        for (int n = 0; n < 20; ++n) {
            const std::string name = files + "/F" + std::to_string(n);
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before mcopy reads it.
            std::ofstream(name) << n;
            names += " " + support::shell_quoted(name);
        }
        std::ofstream(files + "/LOG.TXT") << log_text;
        std::ofstream(files + "/INNER.TXT") << inner_text;
        std::ofstream(files + "/DATA.FIL") << std::string(400, 'd');
        const std::string mtools = "mcopy -i " + support::shell_quoted(image) + " ";
        // SUB gets 23 entries: ".", "..", INNER.TXT and the twenty files. At 16 entries of 32
        // bytes a cluster that takes two clusters, and so do the 23 that go to the root.
        const support::ShellResult made =
            support::shell("mmd -i " + support::shell_quoted(image) + " ::/SUB && " + mtools +
                           support::shell_quoted(files + "/INNER.TXT") + names + " ::/SUB/ && " + mtools +
                           support::shell_quoted(files + "/LOG.TXT") + names + " " +
                           support::shell_quoted(files + "/DATA.FIL") + " ::/");
        ASSERT_EQ(made.status, 0) << made.output;
    }

    support::ScratchDir scratch;
    // Declared after `scratch`, because members are initialised in that order and this one uses
    // its path.
    const std::string image = scratch / "card.img";
};

TEST_P(CrossLinkedDataFile, IsADiskMediaErrorAndNothingIsWritten) {
    const Case& c = GetParam();
    make_card(c.card);
    FatImage card = FatImage::of(image);
    // The cases that take a second cluster need these chains to be that long. A fixed root has no
    // chain to measure.
    ASSERT_GE(card.chain(card.first_cluster(sub)).size(), 2u);
    if (!card.g.fixed_root()) {
        ASSERT_GE(card.chain(card.g.root_cluster).size(), 2u);
    }
    if (c.sharing.apply)
        c.sharing.apply(card);
    support::write_bytes(image, card.bytes);

    // Both programs run on the same image in turn. A refused card has to stay byte for byte the
    // same, so the second program meets the same damage as the first.
    for (const char* program : {"hardprep", "sramprep"}) {
        SCOPED_TRACE(program);
        e2e::ProgramRun run;
        run.arguments = {"E:"};
        run.environment = {"DOSDRIVE_E=" + image};
        run.time_limit_seconds = 20;

        const e2e::ProgramResult result = e2e::run_program(e2e::built_program(program), run);

        if (!c.sharing.apply) {
            EXPECT_EQ(result.exit_status, 0) << result.errors;
            continue;
        }
        EXPECT_EQ(result.exit_status, 72) << result.errors;
        EXPECT_NE(result.output.find("Disk-media error"), std::string::npos) << result.output;
        EXPECT_TRUE(support::read_bytes(image) == card.bytes) << "the card changed";
    }
    // These checks follow both runs: SRAMPREP comes last, so its fill leaves no byte free. F19 is
    // the last entry put into SUB, in the directory's second cluster, so reading it shows that the
    // whole directory survived.
    if (!c.sharing.apply) {
        EXPECT_EQ(e2e::read_file(image, "LOG.TXT"), log_text);
        EXPECT_EQ(e2e::read_file(image, "SUB/INNER.TXT"), inner_text);
        EXPECT_EQ(e2e::read_file(image, "SUB/F19"), "19");
        EXPECT_EQ(e2e::bytes_free(image), 0);
        const support::ShellResult fsck = e2e::check_volume(image);
        EXPECT_EQ(fsck.status, 0) << fsck.output;
    }
}

std::string name_of(const Case& c) { return support::concat(c.card.name, "_", c.sharing.name); }

INSTANTIATE_TEST_SUITE_P(Sharings, CrossLinkedDataFile, ::testing::ValuesIn(cases()), support::CaseName());

}  // namespace
