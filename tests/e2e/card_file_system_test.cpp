// A directory drive mapped to a mount of the system's own (a pseudo file
// system, or what lies at /dev, /proc, /sys and /run) is no card: "Disk
// not ready", a notice, and nothing written there. A card of another file
// system than FAT is prepared, with a notice that names what it is.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/e2e/built_programs.h"
#include "tests/support/command_mount.h"
#include "tests/support/card_tools.h"
#include "tests/support/host_file.h"
#include "tests/support/shell.h"
#include "tests/support/tmpfs_mount.h"

namespace {

using e2e::Finished;

bool mount_root(const std::string& directory) {
    return support::shell("mountpoint -q " + support::shell_quoted(directory)).status == 0;
}

// A tmpfs under /run, as the system's runtime directories are.
class RunTmpfs {
public:
    RunTmpfs() {
        char name[] = "/run/cardprep-XXXXXX";
        if (mkdtemp(name) == nullptr)
            return;
        directory_ = name;
        mount_ = support::TmpfsMount::mount(directory_, "size=64k");
    }
    ~RunTmpfs() {
        mount_.reset();
        if (!directory_.empty())
            rmdir(directory_.c_str());
    }
    bool mounted() const { return mount_ != nullptr; }
    const std::string& path() const { return directory_; }

private:
    std::string directory_;
    std::unique_ptr<support::TmpfsMount> mount_;
};

// HARDPREP only: a fill that got through would fill the host's memory.
TEST(CardFileSystem, TheSystemsOwnFileSystemsAreNoCard) {
    const support::ScratchDir scratch;
    const RunTmpfs run_tmpfs;
    std::vector<std::string> directories = {"/dev/shm", "/dev", "/proc", "/sys", "/sys/fs/cgroup", "/run"};
    if (run_tmpfs.mounted())
        directories.push_back(run_tmpfs.path());
    int tried = 0;
    for (const std::string& directory : directories) {
        if (!mount_root(directory))
            continue;
        SCOPED_TRACE(directory);
        ++tried;
        const std::string data_file = directory + "/DATA.FIL";
        ASSERT_FALSE(std::filesystem::exists(data_file));

        const Finished run = e2e::run_built(scratch, "hardprep", "E:", "DOSDRIVE_E=" + directory);

        const bool made = std::filesystem::exists(data_file);
        if (made)
            std::filesystem::remove(data_file);
        EXPECT_EQ(run.status, 71) << run.errors;
        EXPECT_NE(run.output.find("Disk not ready"), std::string::npos) << run.output;
        EXPECT_NE(run.errors.find("E: " + directory + ": the system's own "), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find("map the drive to the directory where the card is mounted"), std::string::npos);
        EXPECT_FALSE(made) << "DATA.FIL was made there";
    }
    EXPECT_GE(tried, 3) << "too few of the system's mounts are there to try";
}

// A card image made by `make`, mounted by `mount` ("mount -o loop") on a
// directory of the scratch directory, and unmounted by `unmount`.
std::unique_ptr<support::CommandMount> image_mount(const support::ScratchDir& scratch, const std::string& name,
                                                   const std::string& make, const std::string& mount,
                                                   std::string unmount) {
    const std::string directory = scratch / name;
    const std::string image = support::shell_quoted(scratch / (name + ".img"));
    return support::CommandMount::make("mkdir " + support::shell_quoted(directory) + " && truncate -s 8M " + image +
                                           " && " + make + " " + image + " >/dev/null && " + mount + " " + image +
                                           " " + support::shell_quoted(directory),
                                       directory, std::move(unmount));
}

TEST(CardFileSystem, ACardOfAnotherFileSystemIsNamedAndPrepared) {
    if (geteuid() != 0 || !support::have_tool("mkfs.ext4") || !support::have_tool("mkfs.fat") ||
        !support::have_tool("fusefat"))
        GTEST_SKIP() << "loop mounts, e2fsprogs, dosfstools and fusefat are needed";
    const support::ScratchDir scratch;
    const std::string tmpfs_card = scratch / "tmpfs";
    ASSERT_EQ(mkdir(tmpfs_card.c_str(), 0755), 0);
    const auto tmpfs = support::TmpfsMount::mount(tmpfs_card, "size=64k");
    const auto ext4 = image_mount(scratch, "ext4", "mkfs.ext4 -q", "mount -o loop", "umount");
    // The kernel here may lack vfat; FUSE serves a FAT card as well.
    const auto fat = image_mount(scratch, "fat", "mkfs.fat", "fusefat -o rw+", "fusermount -u");
    ASSERT_TRUE(tmpfs && ext4 && fat);
    const struct {
        std::string directory;
        std::string notice;  // empty: none about the file system
    } cards[] = {
        {tmpfs_card, "E: " + tmpfs_card + " is a tmpfs file system, not a FAT card"},
        {ext4->path(), "E: " + ext4->path() + " is an ext4 file system, not a FAT card"},
        {fat->path(), ""},
    };
    for (const auto& card : cards) {
        SCOPED_TRACE(card.directory);
        const Finished run = e2e::run_built(scratch, "hardprep", "E:", "DOSDRIVE_E=" + card.directory);

        EXPECT_EQ(run.status, 0) << run.output << run.errors;
        EXPECT_EQ(support::read_text(card.directory + "/DATA.FIL"), "");
        if (card.notice.empty())
            EXPECT_EQ(run.errors.find("not a FAT card"), std::string::npos) << run.errors;
        else
            EXPECT_NE(run.errors.find(card.notice), std::string::npos) << run.errors;
    }
}

}  // namespace
