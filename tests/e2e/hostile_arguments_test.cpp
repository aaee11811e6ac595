// The built programs given hostile command lines and environments: long
// and many arguments (the tail is cut to 126 bytes), tabs, bytes 80h to
// FFh, and long or odd "NO87=" values. Each run ends with the usage
// screen, the job or the failure that the tail's rules give, never a
// crash, a hang or a sanitizer's complaint.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/programs/usage_screens.h"
#include "tests/support/card_tools.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace {

// Runs both built programs over two tables of awkward input and checks that each run ends in an
// expected way. The first test gives every case a new FAT image mapped as E:, then checks exit
// status, output and DATA.FIL against the ending its row names. The second maps no drive and
// passes no arguments, so the usage screen must follow whatever the environment value echoes. Both
// pass each result through the same crash check before they look at anything else.
enum class Ends { Usage, Job, DeviceUnavailable };

struct ArgumentsCase {
    const char* what;
    // Kept as separate arguments, since the joins matter: an empty one followed by "E:" gives a
    // tail of two spaces and "E:", which still names the drive.
    std::vector<std::string> arguments;
    Ends ends;
};

// Counts up from 80h and starts again after FFh: 120 bytes end at F7h, while 200 wrap once and end
// at C7h.
std::string high_bytes(size_t count) {
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<char>(0x80 + i % 128));
    return bytes;
}

// The tail is a space and the arguments joined by spaces, cut to 126 bytes.
const ArgumentsCase cases[] = {
    {"a drive argument followed by 200 letters", {"E:" + std::string(200, 'x')}, Ends::Job},
    {"300 arguments", std::vector<std::string>(300, "x"), Ends::Usage},
    {"300 arguments after the drive", [] {
         // Joined, this is a space, "e:" and 299 times " more", 1498 bytes in all, so the cut
         // falls far inside the list. The drive comes first and survives it, and its lower-case
         // letter must work too.
         std::vector<std::string> arguments(300, "more");
         arguments.front() = "e:";
         return arguments;
     }(), Ends::Job},
    {"a tab first", {"\tE:"}, Ends::Usage},
    {"a tab between letter and colon", {"E\t:"}, Ends::Usage},
    {"an empty argument first", {"", "E:"}, Ends::Job},
    {"the letter and the colon apart", {"E", ":"}, Ends::Usage},
    {"a byte above 7Fh as the letter", {"\xE9:"}, Ends::DeviceUnavailable},
    {"bytes above 7Fh after the colon", {"E:" + high_bytes(120)}, Ends::Job},
    {"bytes above 7Fh only", {high_bytes(200)}, Ends::Usage},
    {"123 spaces, then the drive: 126 bytes in all", {std::string(123, ' ') + "E:"}, Ends::Job},
    {"124 spaces, then the drive: the colon is cut off", {std::string(124, ' ') + "E:"}, Ends::Usage},
    {"a carriage return inside", {"\rE:"}, Ends::Usage},
    {"a colon as the letter", {"::"}, Ends::DeviceUnavailable},
};

struct Program {
    const char* name;
    const char* report_piece;
    // A pointer to the screen's lines; as_stream turns them into the exact output to compare.
    const std::vector<std::string>* usage;
};

const Program programs[] = {
    {"hardprep", " in module HARDPREP at address ", &usage_screens::hardprep},
    {"sramprep", " in line No line number in module SRAMPREP at address ", &usage_screens::sramprep},
};

// A status of 128 or more is read as 128 plus a signal number, so 139 is reported as signal 11.
// The two searches catch sanitizer reports, which can appear without such a status.
void expect_no_crash(const e2e::ProgramResult& result) {
    EXPECT_LT(result.exit_status, 128) << "ended by signal " << result.exit_status - 128;
    EXPECT_EQ(result.errors.find("Sanitizer"), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find("runtime error"), std::string::npos) << result.errors;
}

TEST(HostileArguments, EachEndsAsTheTailRulesSay) {
    if (!support::have_tool("mkfs.fat") || !support::have_tool("mdir"))
        GTEST_SKIP() << "dosfstools and mtools are needed";
    for (const Program& program : programs) {
        for (const ArgumentsCase& c : cases) {
            SCOPED_TRACE(std::string(program.name) + ": " + c.what);
            // Made anew for each case, because a DATA.FIL left by an earlier run would break the
            // checks for -1 below.
            support::ScratchDir scratch;
            const std::string image = scratch / "card.img";
            e2e::make_image(image, "-F 12 -s 1", 64);
            e2e::ProgramRun run;
            run.arguments = c.arguments;
            run.environment = {"DOSDRIVE_E=" + image};
            run.time_limit_seconds = 20;

            const e2e::ProgramResult result = e2e::run_program(e2e::built_program(program.name), run);

            expect_no_crash(result);
            switch (c.ends) {
            case Ends::Usage:
                EXPECT_EQ(result.exit_status, usage_screens::exit_status);
                EXPECT_EQ(result.output, usage_screens::as_stream(*program.usage));
                // A size of -1 stands for no DATA.FIL at all, which differs from an empty one.
                EXPECT_EQ(e2e::file_size(image, "DATA.FIL"), -1);
                break;
            case Ends::Job:
                EXPECT_EQ(result.exit_status, 0);
                // Zero is accepted: this test asks only that the job made the file, not how much
                // it wrote.
                EXPECT_GE(e2e::file_size(image, "DATA.FIL"), 0);
                break;
            case Ends::DeviceUnavailable:
                EXPECT_EQ(result.exit_status, 68);
                // The match covers the whole output, so extra text before or after the report
                // fails. The address may be any hexadecimal pair.
                EXPECT_TRUE(std::regex_match(result.output, std::regex("\r\nDevice unavailable" +
                                                                       std::string(program.report_piece) +
                                                                       "[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
                    << result.output;
                EXPECT_EQ(e2e::file_size(image, "DATA.FIL"), -1);
                break;
            }
            // Checked after every ending, so a run that stops early must leave a sound volume too.
            EXPECT_EQ(e2e::check_volume(image).status, 0);
        }
    }
}

TEST(HostileEnvironment, TheNoSoftwareFloatingPointValueIsEchoedWhateverItHolds) {
    // Starts at 1 because a NUL would end the environment string; the other 255 byte values are
    // all there.
    std::string odd;
    for (int byte = 1; byte < 256; ++byte)
        odd.push_back(static_cast<char>(byte));
    // Linux limits one environment string to 128 KiB with 4 KiB pages, so 100 KiB is long but can
    // still be passed.
    const std::string long_value(100 * 1024, 'v');
    struct Case {
        const char* what;
        std::string assignment;
        std::string echoed;
    };
    // Leading spaces are dropped from the echo. A value of spaces only echoes nothing, not even
    // the line end.
    const Case env_cases[] = {
        {"100 KiB", "NO87=" + long_value, long_value + "\r\n"},
        {"every byte but NUL", "NO87=" + odd, odd + "\r\n"},
        {"spaces, then a word", "NO87=" + std::string(5000, ' ') + "word", "word\r\n"},
        {"spaces only", "NO87=" + std::string(5000, ' '), ""},
    };
    for (const Program& program : programs) {
        for (const Case& c : env_cases) {
            SCOPED_TRACE(std::string(program.name) + ": " + c.what);
            e2e::ProgramRun run;
            run.environment = {c.assignment};
            run.time_limit_seconds = 20;
            const e2e::ProgramResult result = e2e::run_program(e2e::built_program(program.name), run);
            expect_no_crash(result);
            EXPECT_EQ(result.exit_status, usage_screens::exit_status);
            // Compared as one string, so the echo must come first and the usage screen must follow
            // it directly.
            EXPECT_EQ(result.output, c.echoed + usage_screens::as_stream(*program.usage));
        }
    }
}

}  // namespace
