// The mtools files as mtools 4 parses them; tests/e2e/mtools_oracle_test.cpp
// holds the same kinds of file against mdir itself.

#include "pc/host/mtools_config.h"

#include <gtest/gtest.h>

namespace pc::host {
namespace {

// Drives are indexed from A = 0, so E is 4.
constexpr int E = 'E' - 'A';

MtoolsDescription drive(char letter, std::string file, uint64_t offset = 0, uint64_t partition = 0, int line = 1,
                        MtoolsPlacement placement = MtoolsPlacement::Replace) {
    return {letter - 'A', std::move(file), offset, partition, line, placement, {}};
}

struct ParseCase {
    const char* name;
    std::string text;
    // In the order of the text, not of the letters.
    std::vector<MtoolsDescription> expected;
};

const ParseCase parse_cases[] = {
    {"one line", "drive e: file=\"/dev/sdb1\"\n", {drive('E', "/dev/sdb1")}},
    {"offset and partition", "drive m: file=\"/img/hd\" partition=1 offset=128", {drive('M', "/img/hd", 128, 1)}},
    {"hex and octal numbers",
     "drive e: file=\"/x\" offset=0x8000 drive f: file=\"/y\" offset=010",
     {drive('E', "/x", 0x8000), drive('F', "/y", 8)}},
    // strtoul stops at the first other character, and mtools steps over it.
    {"a unit after a number is dropped", "drive e: file=\"/x\" offset=32k", {drive('E', "/x", 32)}},
    {"upper-case keywords and letter", "DRIVE E: FILE=\"/Card/Img\"", {drive('E', "/Card/Img")}},
    {"spread over lines, spaces around =",
     "drive e:\n  file = \"/x\"\n  exclusive\n  offset = 512\n",
     {drive('E', "/x", 512)}},
    {"no spaces at all", "drive e:file=\"/x\"offset=5", {drive('E', "/x", 5)}},
    {"letter apart from its colon", "drive e : file=\"/x\"", {drive('E', "/x")}},
    {"quoted name with spaces and #", "drive e: file=\"/my card/#1.img\"", {drive('E', "/my card/#1.img")}},
    {"an empty file name", "drive e: file=\"\"", {drive('E', "")}},
    {"flags, geometry and globals",
     "MTOOLS_SKIP_CHECK=1\nmtools_lower_case=1 mtools_date_string=\"yyyy\"\n"
     "drive a: file=\"/dev/fd0\" exclusive 1.44m mformat_only nolock=0 use_xdf=1 fat=-1 data_map=1s\n",
     {drive('A', "/dev/fd0", 0, 0, 3)}},
    {"comments",
     "# drive x: file=\"/no\"\ndrive e: file=\"/x\" # offset=7\n  # partition=2\n",
     {drive('E', "/x", 0, 0, 2)}},
    {"several drives in order", "drive b: file=\"/b\" drive a: file=\"/a\"", {drive('B', "/b"), drive('A', "/a")}},
    {"placement keywords",
     "drive+ e: file=\"/after\"\n+drive e: file=\"/before\"\nclear_drive f",
     {drive('E', "/after", 0, 0, 1, MtoolsPlacement::Append), drive('E', "/before", 0, 0, 2, MtoolsPlacement::Prepend),
      drive('F', "", 0, 0, 3, MtoolsPlacement::Clear)}},
    {"partition numbers mtools passes over later", "drive e: file=\"/x\" partition=5", {drive('E', "/x", 0, 5)}},
    {"a drive that is no letter", "drive 1: file=\"/x\" drive e: file=\"/y\"", {drive('E', "/y")}},
    // 254 characters and the newline: the longest line that mtools takes.
    {"the longest line",
     "drive e: file=\"/" + std::string(237, 'a') + "\"\n",
     {drive('E', "/" + std::string(237, 'a'))}},
    {"empty", "", {}},
};

TEST(MtoolsConfig, ParsesDriveSections) {
    for (const ParseCase& c : parse_cases) {
        SCOPED_TRACE(c.name);
        const MtoolsFile file = parse_mtools_config(c.text);
        // The text after << is evaluated only when the check fails, so the error is read only when
        // there is one.
        EXPECT_FALSE(file.error) << file.error->why;
        EXPECT_EQ(file.descriptions, c.expected);
    }
}

// Each of these makes mtools stop with "Syntax error at line N".
struct RefusedCase {
    const char* name;
    std::string text;
    int line;
    const char* why;
};

// Some messages follow from how the text is cut up. In 32kb the k is dropped as a unit and the b
// is left to be read as a keyword. A flag such as exclusive takes no value, so the '=' after it
// stands where the next keyword is due. A negative offset is reported as too large, not as
// malformed.
const RefusedCase refused_cases[] = {
    {"unquoted file", "drive e: file=/x.img", 1, "the value of file= must be in double quotes"},
    {"no closing quote", "\ndrive e: file=\"/x\n\"", 2, "the quoted value of file= has no closing quote on its line"},
    {"offset not a number", "drive e: file=\"/x\"\n offset=x", 2, "the value of offset= must be a number"},
    {"negative offset", "drive e: file=\"/x\" offset=-1", 1,
     "the value of offset= is larger than mtools takes (4294967295)"},
    {"offset of 4 GiB", "drive e: file=\"/x\" offset=4294967296", 1,
     "the value of offset= is larger than mtools takes (4294967295)"},
    {"a unit of two letters", "drive e: file=\"/x\" offset=32kb", 1, "\"b\" is no keyword of mtools"},
    {"unknown keyword", "drive e: file=\"/x\"\n\nbogus=1", 3, "\"bogus\" is no keyword of mtools"},
    {"unknown flag", "drive e: file=\"/x\" readonly", 1, "\"readonly\" is no keyword of mtools"},
    {"a value after an open flag", "drive e: file=\"/x\" exclusive=1", 1, "'=' stands where a keyword should"},
    {"a switch neither 0 nor 1", "drive e: file=\"/x\" nolock=2", 1, "nolock= takes 0 or 1"},
    {"a drive setting outside a drive", "file=\"/x\"", 1, "\"file\" is no keyword of mtools"},
    {"a carriage return", "drive e: file=\"/x\"\r\n", 1, "\"\r\" is no keyword of mtools"},
    {"no colon", "drive e file=\"/x\"", 1, "the drive letter must be followed by ':', as in \"drive e:\""},
    {"two letters", "drive ee: file=\"/x\"", 1, "a drive letter must follow the keyword, as in \"drive e:\""},
    {"no file", "drive e: offset=5\n\ndrive f: file=\"/y\"", 1, "drive E: has no file=\"PATH\""},
    {"half a geometry", "drive a: file=\"/dev/fd0\" cylinders=80 mformat_only", 1,
     "drive A: a geometry needs all of cylinders, heads and sectors, or none"},
    {"a geometry without its flag", "drive a: file=\"/dev/fd0\" 1.44m", 1,
     "drive A: a geometry needs the flag mformat_only or filter too"},
    {"a value missing at the end", "drive e: file=\"/x\" offset=", 1, "the file ends where a value should follow"},
    {"a line one character longer", "drive e: file=\"/" + std::string(238, 'a') + "\"\n", 1,
     "the line is longer than the 254 characters mtools takes"},
    {"the file's second section", "drive e: file=\"/x\"\ndrive f: file=\"/y\" offset=z", 2,
     "the value of offset= must be a number"},
};

TEST(MtoolsConfig, TheLineMtoolsRefusesIsNamed) {
    for (const RefusedCase& c : refused_cases) {
        SCOPED_TRACE(c.name);
        const MtoolsFile file = parse_mtools_config(c.text);
        EXPECT_EQ(file.error, (MtoolsSyntaxError{c.line, c.why}));
        // An error discards the whole file, even sections that were complete before it, as drive
        // e: is in the last row.
        EXPECT_TRUE(file.descriptions.empty());
    }
}

// Unlike a syntax error, a line in the old form does not end the parse. It takes its place in the
// list with a reason why it cannot be used, and the section after it is read as usual.
TEST(MtoolsConfig, TheOldLineSyntaxIsAnUnusableDescription) {
    const MtoolsFile file = parse_mtools_config("drive f: file=\"/f\"\n  E /dev/fd0 12 0 0 0\ndrive g: file=\"/g\"");
    ASSERT_FALSE(file.error);
    // The indexing below would run past the end of a shorter list.
    ASSERT_EQ(file.descriptions.size(), 3u);
    EXPECT_EQ(file.descriptions[1].drive, E);
    EXPECT_EQ(file.descriptions[1].line, 2);
    // Only the presence of a reason is checked, not its wording.
    EXPECT_NE(file.descriptions[1].unusable, "");
    EXPECT_EQ(file.descriptions[2], drive('G', "/g", 0, 0, 3));
}

// Keeps the order of the entries, so the comparisons below check the order as well as the content.
std::vector<std::string> files_of(const std::vector<MtoolsEntry>& entries) {
    std::vector<std::string> files;
    for (const MtoolsEntry& entry : entries)
        files.push_back(entry.description.medium.path);
    return files;
}

// The number serves twice: in the source name, as in "rc2", and as the mark by which a merge tells
// its own file's entries from earlier ones. Each file merged into the same drives therefore needs
// a number of its own.
void merge(MtoolsDrives& drives, const char* text, int file_number) {
    merge_mtools_config(drives, parse_mtools_config(text), "rc" + std::to_string(file_number), file_number);
}

TEST(MtoolsConfig, ALaterFileReplacesALetterAndKeepsTheOthers) {
    MtoolsDrives drives;
    // Two plain sections for one letter in the same file do not replace each other; both stay, in
    // order.
    merge(drives, "drive e: file=\"/sys1\" drive e: file=\"/sys2\" drive f: file=\"/f\"", 1);
    EXPECT_EQ(files_of(drives[E]), (std::vector<std::string>{"/sys1", "/sys2"}));
    // The second file names only E, so its two entries push out both earlier ones while F keeps
    // what the first file gave it.
    merge(drives, "drive e: file=\"/user1\" drive e: file=\"/user2\"", 2);
    EXPECT_EQ(files_of(drives[E]), (std::vector<std::string>{"/user1", "/user2"}));
    EXPECT_EQ(files_of(drives['F' - 'A']), (std::vector<std::string>{"/f"}));
    EXPECT_EQ(drives[E][1].source, "rc2");
}

TEST(MtoolsConfig, PlacementKeywordsAddToEarlierFilesOrClearThem) {
    MtoolsDrives drives;
    merge(drives, "drive e: file=\"/sys\" drive f: file=\"/f\"", 1);
    merge(drives, "drive+ e: file=\"/last\" +drive e: file=\"/first\" clear_drive f", 2);
    // "+drive" goes before the entry of the first file and "drive+" after it, although the text
    // has them the other way round.
    EXPECT_EQ(files_of(drives[E]), (std::vector<std::string>{"/first", "/sys", "/last"}));
    EXPECT_TRUE(drives['F' - 'A'].empty());
    // "drive" removes what other files said, not what its own file added before it.
    merge(drives, "drive+ e: file=\"/own\" drive e: file=\"/new\"", 3);
    // The three entries left by files 1 and 2 are gone, while /own, added by file 3 itself,
    // survives.
    EXPECT_EQ(files_of(drives[E]), (std::vector<std::string>{"/own", "/new"}));
}

}  // namespace
}  // namespace pc::host
