#include "pc/host/mtools_config.h"

#include <gtest/gtest.h>

namespace pc::host {
namespace {

constexpr int E = 'E' - 'A';

MtoolsDrive drive(char letter, std::string path, uint64_t offset = 0, int partition = 0,
                  MtoolsPlacement placement = MtoolsPlacement::Replace) {
    return {letter - 'A', {std::move(path), offset, partition}, placement};
}

struct ParseCase {
    const char* name;
    const char* text;
    std::vector<MtoolsDrive> expected;
};

const ParseCase parse_cases[] = {
    {"one line", "drive e: file=\"/dev/sdb1\"\n", {drive('E', "/dev/sdb1")}},
    {"offset and partition", "drive m: file=\"/img/hd\" partition=1 offset=128", {drive('M', "/img/hd", 128, 1)}},
    {"hex offset", "drive e: file=\"/x\" offset=0x8000", {drive('E', "/x", 0x8000)}},
    {"upper-case keywords and letter", "DRIVE E: FILE=\"/Card/Img\"", {drive('E', "/Card/Img")}},
    {"spread over lines, spaces around =", "drive e:\n  file = \"/x\"\n  exclusive\n  offset = 512\n",
     {drive('E', "/x", 512)}},
    {"letter apart from its colon", "drive e : file=\"/x\"", {drive('E', "/x")}},
    {"quoted name with spaces and #", "drive e: file=\"/my card/#1.img\"", {drive('E', "/my card/#1.img")}},
    {"unquoted file", "drive e: file=/x.img", {drive('E', "/x.img")}},
    {"flags, geometry and globals ignored",
     "MTOOLS_SKIP_CHECK=1\nmtools_lower_case=1\ndrive a: file=\"/dev/fd0\" exclusive 1.44m cylinders=80\n",
     {drive('A', "/dev/fd0")}},
    {"comments", "# drive x: file=\"/no\"\ndrive e: file=\"/x\" # offset=7\n  # partition=2\n", {drive('E', "/x")}},
    {"several drives in order", "drive b: file=\"/b\" drive a: file=\"/a\"", {drive('B', "/b"), drive('A', "/a")}},
    {"placement keywords", "drive+ e: file=\"/after\" +drive e: file=\"/before\"",
     {drive('E', "/after", 0, 0, MtoolsPlacement::Append), drive('E', "/before", 0, 0, MtoolsPlacement::Prepend)}},
    {"no file", "drive e: offset=5", {}},
    {"letter out of range", "drive 1: file=\"/x\" drive ee: file=\"/y\"", {}},
    {"no colon", "drive e file=\"/x\"", {}},
    {"offset not a number", "drive e: file=\"/x\" offset=12k drive f: file=\"/f\"", {drive('F', "/f")}},
    {"negative offset", "drive e: file=\"/x\" offset=-1", {}},
    {"partition beyond the four primaries", "drive e: file=\"/x\" partition=5", {}},
    {"old line syntax", "A /dev/fd0 12 0 0 0\n", {}},
    {"unterminated quote", "drive e: file=\"/x", {drive('E', "/x")}},
    {"empty", "", {}},
};

TEST(MtoolsConfig, ParsesDriveSections) {
    for (const ParseCase& c : parse_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_mtools_config(c.text), c.expected);
    }
}

TEST(MtoolsConfig, LaterFileReplacesALetterAndKeepsTheOthers) {
    MtoolsDrives drives;
    merge_mtools_config(drives, parse_mtools_config("drive e: file=\"/sys1\" drive e: file=\"/sys2\" "
                                                    "drive f: file=\"/f\""));
    EXPECT_EQ(drives[E], (std::vector<MediumLocation>{{"/sys1"}, {"/sys2"}}));
    merge_mtools_config(drives, parse_mtools_config("drive e: file=\"/user1\" drive e: file=\"/user2\""));
    EXPECT_EQ(drives[E], (std::vector<MediumLocation>{{"/user1"}, {"/user2"}}));
    EXPECT_EQ(drives['F' - 'A'], (std::vector<MediumLocation>{{"/f"}}));
}

TEST(MtoolsConfig, PlacementKeywordsAddToEarlierFiles) {
    MtoolsDrives drives;
    merge_mtools_config(drives, parse_mtools_config("drive e: file=\"/sys\""));
    merge_mtools_config(drives, parse_mtools_config("drive+ e: file=\"/last\" +drive e: file=\"/first\""));
    EXPECT_EQ(drives[E], (std::vector<MediumLocation>{{"/first"}, {"/sys"}, {"/last"}}));
}

TEST(MtoolsConfig, FilesInMtoolsOrder) {
    struct Case {
        std::vector<std::string> environment;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{}, {"/etc/mtools.conf"}},
        {{"HOME=/home/u"}, {"/etc/mtools.conf", "/home/u/.mtoolsrc"}},
        {{"MTOOLSRC=/x/rc", "HOME=/home/u"}, {"/etc/mtools.conf", "/home/u/.mtoolsrc", "/x/rc"}},
        {{"MTOOLSRC=", "HOME="}, {"/etc/mtools.conf"}},
        {{"HOMEDIR=/h", "mtoolsrc=/m"}, {"/etc/mtools.conf"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mtools_config_paths(c.environment, "/etc/mtools.conf"), c.expected);
}

}  // namespace
}  // namespace pc::host
