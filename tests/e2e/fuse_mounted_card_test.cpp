// A card that a FUSE file system has mounted (fusefat here) is in use, as
// a card mounted by the kernel is: the kernel's exclusive open does not see
// such a mount, since the FUSE server opens the card as any program does.
// Through its image or a loop device over it, by a mount that names the
// device as its source or by one that goes by the server's own name, both
// programs end with "Permission denied", a notice that names the unmount,
// and not a byte of the card changed under the mounted file system.

#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/e2e/built_programs.h"
#include "tests/support/command_mount.h"
#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/loop_device.h"
#include "tests/support/shell.h"

namespace {

using e2e::Finished;

enum class Named : uint8_t { Image, LoopDevice };

struct Mounting {
    const char* name;
    Named served;          // what fusefat opens
    bool named_as_source;  // fsname= names the served path in the mount table
    Named mapped;          // what DOSDRIVE_E names
    const char* notice;    // after the mapped path
};

void PrintTo(const Mounting& mounting, std::ostream* out) { *out << mounting.name; }

const Mounting mountings[] = {
    {"the image that fusefat serves", Named::Image, false, Named::Image, " is open in fusefat (process "},
    {"a loop device that fusefat serves", Named::LoopDevice, false, Named::LoopDevice, " is open in fusefat (process "},
    {"the image under a loop device that fusefat serves", Named::LoopDevice, false, Named::Image,
     " is open in fusefat (process "},
    {"a loop device that the mount names as its source", Named::LoopDevice, true, Named::LoopDevice,
     " is mounted at "},
    {"the image under a loop device that the mount names", Named::LoopDevice, true, Named::Image, " is mounted at "},
};

// fusefat's mount of `served` on `directory`, there until the object goes.
std::unique_ptr<support::CommandMount> fusefat_mount(const std::string& served, const std::string& directory,
                                                     bool named_as_source) {
    const std::string options = std::string("rw+") + (named_as_source ? ",fsname=" + served : "");
    return support::CommandMount::make("mkdir " + support::shell_quoted(directory) + " && fusefat -o " +
                                           support::shell_quoted(options) + " " + support::shell_quoted(served) +
                                           " " + support::shell_quoted(directory),
                                       directory, "fusermount -u");
}

class FuseMountedCard : public ::testing::TestWithParam<Mounting> {
protected:
    void SetUp() override {
        if (geteuid() != 0 || !support::have_tool("fusefat") || !support::have_tool("mkfs.fat") ||
            access("/dev/fuse", R_OK | W_OK) != 0)
            GTEST_SKIP() << "fusefat, /dev/fuse and loop devices (root) are needed";
        e2e::make_image(image, "-F 12", 1024);
        e2e::put_file(image, "NOTES.TXT", "field notes\r\n");
        loop = support::LoopDevice::attach(image);
        if (!loop)
            GTEST_SKIP() << "cannot attach a loop device here";
    }

    std::string path_of(Named named) const { return named == Named::Image ? image : loop->path; }

    support::ScratchDir scratch;
    const std::string image = scratch / "card.img";
    std::unique_ptr<support::LoopDevice> loop;
};

TEST_P(FuseMountedCard, IsInUseAndKeepsEveryByte) {
    const Mounting& mounting = GetParam();
    const std::string mount_point = scratch / "mounted";
    const auto mount = fusefat_mount(path_of(mounting.served), mount_point, mounting.named_as_source);
    ASSERT_TRUE(mount);
    const std::string card = path_of(mounting.mapped);
    const std::string before = support::read_text(image);
    for (const char* program : {"hardprep", "sramprep"}) {
        SCOPED_TRACE(program);

        const Finished run = e2e::run_built(scratch, program, "E:", "DOSDRIVE_E=" + card);

        EXPECT_EQ(run.status, 70) << run.output << run.errors;
        EXPECT_NE(run.output.find("Permission denied"), std::string::npos) << run.output;
        EXPECT_EQ(run.errors.rfind("E: " + card + mounting.notice, 0), 0u) << run.errors;
        EXPECT_NE(run.errors.find("unmount it first: fusermount -u " + mount_point + "\n"), std::string::npos)
            << run.errors;
        EXPECT_TRUE(support::read_text(image) == before) << "the card changed under its mount";
    }
}

INSTANTIATE_TEST_SUITE_P(Mountings, FuseMountedCard, ::testing::ValuesIn(mountings), support::CaseName{});

}  // namespace
