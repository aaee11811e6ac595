// Configuration files as the host reads them: a regular file of at most
// 1 MiB, whatever else is named there refused without reading it.

#include "pc/posix/config_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "scratch.h"
#include "tests/support/host_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/case_name.h"

namespace pc::host {
namespace {

const std::string kind = "an mtools configuration file";

TEST(ConfigFile, ARegularFileUpToTheLimitIsRead) {
    support::ScratchDir dir;
    const std::string text = "drive e: file=\"/dev/sdb1\"\n";
    support::write_text(dir / "small", text);
    // The padding brings the file to exactly the limit, the largest size that must still be read;
    // the refused cases hold the size one byte above.
    support::write_text(dir / "at-limit", text + std::string(posix::config_file_limit - text.size(), '#'));
    // An optional without a value is unequal to any string, so this also fails if the file was not
    // read.
    EXPECT_EQ(posix::read_config_file(dir / "small", kind).text, text);
    const posix::ConfigFile at_limit = posix::read_config_file(dir / "at-limit", kind);
    ASSERT_TRUE(at_limit.text);
    EXPECT_EQ(at_limit.text->size(), posix::config_file_limit);
    EXPECT_EQ(at_limit.notice, "");
}

// A missing file differs from a refused one only in its empty notice: both come back without text.
TEST(ConfigFile, AMissingFileIsNoneWithoutANotice) {
    support::ScratchDir dir;
    const posix::ConfigFile missing = posix::read_config_file(dir / "missing", kind);
    EXPECT_FALSE(missing.text);
    EXPECT_EQ(missing.notice, "");
}

struct RefusedCase {
    const char* what;
    // A plain function pointer is enough because the makers capture nothing; each gets the scratch
    // directory of the running test and creates its file there.
    std::string (*make)(const support::ScratchDir& dir);  // the path to read
    const char* why;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.what; }

// Size alone cannot sort these out: /dev/zero reports a size of 0 yet never reaches an end, so the
// kind of file has to be checked as well.
const RefusedCase refused_cases[] = {
    {"a file one byte over the limit",
     [](const support::ScratchDir& dir) {
         support::write_text(dir / "large", std::string(posix::config_file_limit + 1, '#'));
         return dir / "large";
     },
     "is larger than 1 MiB"},
    {"an endless device", [](const support::ScratchDir&) { return std::string("/dev/zero"); }, "is not a regular file"},
    {"a FIFO without a writer",
     [](const support::ScratchDir& dir) {
         // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so
         // a reader that opened it that way would hang the test.
         mkfifo((dir / "fifo").c_str(), 0666);
         return dir / "fifo";
     },
     "is not a regular file"},
    {"a directory", [](const support::ScratchDir& dir) { return dir.path(); }, "is not a regular file"},
};

class RefusedConfigFile : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedConfigFile, IsNotReadAndGetsANotice) {
    support::ScratchDir dir;
    const std::string path = GetParam().make(dir);
    const posix::ConfigFile file = posix::read_config_file(path, kind);
    EXPECT_FALSE(file.text);
    // The notice is the path, the reason and the kind handed in, so a change to the kind constant
    // must be repeated in this text.
    EXPECT_EQ(file.notice, path + " " + GetParam().why + ": ignored as an mtools configuration file");
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedConfigFile, ::testing::ValuesIn(refused_cases),
                         support::CaseName());

}  // namespace
}  // namespace pc::host
