// The notice on standard error about the drive of the run, as the built
// programs print it: a path from the environment shows no control byte
// raw, and a path longer than Linux takes says so.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/card_tools.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace {

std::string notice_for(const std::string& path) {
    e2e::ProgramRun run;
    run.arguments = {"E:"};
    run.environment = {"DOSDRIVE_E=" + path};
    const e2e::ProgramResult result = e2e::run_program(e2e::built_program("hardprep"), run);
    EXPECT_EQ(result.exit_status, 71) << "Disk not ready";
    return result.errors;
}

TEST(DriveNotice, ControlBytesInThePathAreEscaped) {
    support::ScratchDir scratch;
    const std::string notice = notice_for(scratch / "card\x1B[2J\x1B]0;owned\x07\r.img");
    EXPECT_EQ(notice,
              "E: " + scratch.path() +
                  "/card\\x1B[2J\\x1B]0;owned\\x07\\x0D.img: No such file or directory (no card in the drive)\n");
}

TEST(DriveNotice, APathLongerThanLinuxTakesSaysSo) {
    std::string path = "/tmp";
    while (path.size() < 5000)
        path += "/card";
    EXPECT_EQ(notice_for(path), "E: " + path.substr(0, 40) + "...: a path of 5004 bytes, longer than the 4095 "
                                "that Linux takes (no card in the drive)\n");
}

}  // namespace
