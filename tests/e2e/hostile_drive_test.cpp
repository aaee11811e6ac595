// The built programs with drive maps that lead nowhere useful: a missing
// path, a directory with nothing mounted on it, a mounted card without
// permission, files too short or of random bytes, another file system, a
// FIFO, a character device, a block device that cannot be opened, a
// symbolic link loop. Each ends with "Disk not ready", "Permission denied"
// or a media error, never a crash or a hang, and changes nothing.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <regex>

#include "tests/support/card_tools.h"
#include "tests/support/case_name.h"
#include "tests/support/host_file.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/tmpfs_mount.h"

namespace {

struct MapCase {
    const char* what;
    // Makes the medium in `scratch`; the path to map, or "" when this
    // machine cannot make it.
    std::function<std::string(const support::ScratchDir& scratch)> make;
    uint8_t failure;
    const char* text;
    bool unprivileged = false;
    const char* tmpfs = nullptr;  // mount options of a tmpfs put on the path: a mounted card
};

void PrintTo(const MapCase& c, std::ostream* out) { *out << c.what; }

// The path of a new file that holds `bytes`.
std::string file_with(const std::string& path, const std::string& bytes) {
    support::write_text(path, bytes);
    return path;
}

std::string random_bytes(size_t size) {
    std::string bytes(size, '\0');
    uint32_t seed = 12345;
    for (char& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 16);
    }
    return bytes;
}

const MapCase map_cases[] = {
    {"a missing path", [](const support::ScratchDir& s) { return s / "no-such-card"; }, 71, "Disk not ready"},
    {"a directory with nothing mounted",
     [](const support::ScratchDir& s) {
         const std::string path = s / "media-card";
         mkdir(path.c_str(), 0777);
         return path;
     },
     71, "Disk not ready"},
    {"a mounted card without permission",
     [](const support::ScratchDir& s) {
         const std::string path = s / "locked";
         mkdir(path.c_str(), 0);
         return path;
     },
     70, "Permission denied", true, "size=64k,mode=0"},
    {"a file of 3 bytes", [](const support::ScratchDir& s) { return file_with(s / "three.img", "\xEB\x3C\x90"); }, 72,
     "Disk-media error"},
    {"an empty file", [](const support::ScratchDir& s) { return file_with(s / "empty.img", ""); }, 72,
     "Disk-media error"},
    {"64 KiB of random bytes",
     [](const support::ScratchDir& s) { return file_with(s / "random.img", random_bytes(65536)); }, 72,
     "Disk-media error"},
    {"an ext2 file system",
     [](const support::ScratchDir& s) -> std::string {
         const std::string path = s / "ext2.img";
         if (!support::have_tool("mkfs.ext2") ||
             support::shell("mkfs.ext2 -q -F " + support::shell_quoted(path) + " 1024").status != 0)
             return "";
         return path;
     },
     72, "Disk-media error"},
    {"a FIFO",
     [](const support::ScratchDir& s) {
         const std::string path = s / "fifo";
         mkfifo(path.c_str(), 0666);
         return path;
     },
     72, "Disk-media error"},
    {"a character device", [](const support::ScratchDir&) { return std::string("/dev/null"); }, 72, "Disk-media error"},
    {"a block device without a driver",
     [](const support::ScratchDir& s) -> std::string {
         const std::string path = s / "no-driver";
         // Major 60 is set aside for local use: no driver answers it.
         return mknod(path.c_str(), S_IFBLK | 0666, makedev(60, 0)) == 0 ? path : "";
     },
     71, "Disk not ready"},
    {"a symbolic link loop",
     [](const support::ScratchDir& s) {
         const std::string path = s / "loop";
         symlink(path.c_str(), path.c_str());
         return path;
     },
     71, "Disk not ready"},
    {"a path through a file", [](const support::ScratchDir& s) { return file_with(s / "plain", "x") + "/card.img"; },
     71, "Disk not ready"},
};

struct Program {
    const char* name;
    const char* report_piece;
};

const Program programs[] = {
    {"hardprep", " in module HARDPREP at address "},
    {"sramprep", " in line No line number in module SRAMPREP at address "},
};

// Names, modes, times and, for regular files, contents: what a run must
// leave as it found it. A FIFO is never opened.
std::string state_of(const support::ScratchDir& scratch) {
    const std::string root = support::shell_quoted(scratch.path());
    return support::shell("ls -lR --time-style=full-iso " + root + "; find " + root + " -type f -exec md5sum {} +")
        .output;
}

class HostileDrive : public ::testing::TestWithParam<MapCase> {};

TEST_P(HostileDrive, EndsWithNotReadyPermissionDeniedOrAMediaErrorAndChangesNothing) {
    const MapCase& c = GetParam();
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        support::ScratchDir scratch;
        const std::string path = c.make(scratch);
        if (path.empty())
            GTEST_SKIP() << "this machine cannot make " << c.what;
        std::unique_ptr<support::TmpfsMount> mount;
        if (c.tmpfs && !(mount = support::TmpfsMount::mount(path, c.tmpfs)))
            GTEST_SKIP() << "cannot mount a tmpfs here";
        const std::string before = state_of(scratch);
        e2e::ProgramRun run;
        run.arguments = {"E:"};
        run.environment = {"DOSDRIVE_E=" + path};
        run.unprivileged = c.unprivileged;
        run.time_limit_seconds = 20;

        const e2e::ProgramResult result = e2e::run_program(e2e::built_program(program.name), run);

        EXPECT_EQ(result.exit_status, c.failure) << result.errors;
        EXPECT_TRUE(std::regex_match(result.output, std::regex("\r\n" + std::string(c.text) + program.report_piece +
                                                               "[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
            << ::testing::PrintToString(result.output);
        EXPECT_EQ(result.errors.find("Sanitizer"), std::string::npos) << result.errors;
        EXPECT_EQ(result.errors.find("runtime error"), std::string::npos) << result.errors;
        EXPECT_EQ(state_of(scratch), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, HostileDrive, ::testing::ValuesIn(map_cases), support::CaseName());

}  // namespace
