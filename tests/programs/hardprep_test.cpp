// HARDPREP on the simulated PC: the empty data file, the request trace, the
// failures of the open and the close, and critical errors.

#include "hardprep/hardprep.h"

#include <regex>

#include <gtest/gtest.h>

#include "pc/sim/sim_pc.h"
#include "tests/pc/screen_rows.h"
#include "tests/programs/card_fixture.h"
#include "tests/programs/spine_report_address.h"

namespace {

using pc::DeviceError;
using pc::DosError;
using pc::IoError;
using pc::sim::Fault;
using pc::sim::SimPc;
using pc::sim::Target;

// Selects the requests that the traces show. An entry without the h also covers requests with a
// subfunction, as "3D" does 3D01h. The trace keeps the order of the requests, not of this list:
// 30h stands last here but comes first in a run.
const std::vector<std::string> file_requests = {"47h", "3C", "3D", "3E", "40h", "42", "44", "59h", "0Dh", "30h"};

struct Outcome {
    std::optional<uint8_t> status;
    std::string output;
    std::vector<std::string> trace;
};

// The report line as it reaches a redirected standard output.
void expect_report(const std::string& output, const std::string& text) {
    // The whole output has to match, so a second report or any stray text fails as well. The text
    // goes into the pattern unescaped and must therefore hold no characters that are special in a
    // regular expression.
    const std::regex form("\r\n" + text + " in module HARDPREP at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    EXPECT_TRUE(std::regex_match(output, form)) << "output: " << output;
}

// Runs the program once and then collects its output and trace. The trace is cut down to
// file_requests, so an index such as trace[3] counts those requests only.
Outcome run(SimPc& pc) {
    Outcome result;
    result.status = pc.run(hardprep::main);
    result.output = pc.output_bytes();
    result.trace = pc.trace(file_requests);
    return result;
}

// With input and output both on files, the report can be read as plain bytes, and the tests that
// use this set up no keys to type.
SimPc redirected(const std::string& tail = "E:") {
    SimPc pc;
    pc.command_tail = tail;
    pc.output = Target::File;
    pc.input = Target::File;
    return pc;
}

TEST(Hardprep, CreatesAMissingFileWithLengthZeroAndShowsNothing) {
    SimPc pc;
    pc.command_tail = "E:";
    // Dots in every cell and a cursor away from the top make any stray output or cursor movement
    // show up in the checks below.
    pc.fill_screen('.');
    pc.start_cursor = {10, 0};
    auto card = pc.insert_card('E', cards::fresh());
    cards::put(*card.medium, {"OTHER.TXT"}, "keep me");

    EXPECT_EQ(pc.run(hardprep::main), 0);

    auto data = cards::entry(*card.medium, "DATA.FIL");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size, 0u);
    EXPECT_EQ(cards::contents(*card.medium, {"OTHER.TXT"}), "keep me");
    for (int row = 0; row < pc.rows; ++row)
        EXPECT_EQ(pc.screen().row_text(row), std::string(80, '.')) << row;
    EXPECT_EQ(pc.screen().cursor(), (pc::Position{10, 0}));
    // A quiet run must also leave the machine in order: the interrupt vectors put back, the break
    // state on and no file handle open.
    EXPECT_TRUE(pc.vectors_restored());
    EXPECT_TRUE(pc.break_state_after());
    EXPECT_EQ(pc.dos().open_file_handles(), 0);
    // Create, close, open again; the only write is the cut-off of 0 bytes.
    EXPECT_EQ(pc.trace(file_requests), (std::vector<std::string>{
                                           "30h -> 6.22",
                                           "4400h handle 1 -> ok 00D3h",
                                           "4400h handle 0 -> ok 00D3h",
                                           "47h drive E -> ok \\",
                                           "3D01h drive E E:\\DATA.FIL -> error 2 file not found",
                                           "3Ch drive E E:\\DATA.FIL -> ok handle 5",
                                           "3Eh drive E handle 5 -> ok",
                                           "3D01h drive E E:\\DATA.FIL -> ok handle 5",
                                           "4400h handle 5 -> ok 0044h",
                                           "40h drive E handle 5 count 0 -> ok 0",
                                           "4202h drive E handle 5 -> ok 0",
                                           "3Eh drive E handle 5 -> ok",
                                       }));
}

TEST(Hardprep, CutsAnOldFileToZeroKeepingItsEntry) {
    SimPc pc = redirected();
    auto card = pc.insert_card('E', cards::fresh());
    cards::put(*card.medium, {"FIRST.TXT"}, "first");
    cards::put(*card.medium, {"DATA.FIL"}, std::string(5000, 'x'));
    cards::put(*card.medium, {"LAST.TXT"}, "last");
    const auto before = pc::tools::list_files(*card.medium);

    Outcome result = run(pc);

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    const auto after = pc::tools::list_files(*card.medium);
    // The count is asserted first because the next lines index into the list. An equal count with
    // DATA.FIL still at index 1 shows that it kept its place between its neighbours.
    ASSERT_EQ(after->size(), before->size());
    EXPECT_EQ((*after)[1].name, "DATA.FIL");
    EXPECT_EQ((*after)[1].size, 0u);
    // FAT gives an empty file the first cluster 0, so the entry no longer points at the clusters
    // that held the 5000 bytes.
    EXPECT_EQ((*after)[1].first_cluster, 0u);
    EXPECT_EQ(cards::contents(*card.medium, {"FIRST.TXT"}), "first");
    EXPECT_EQ(cards::contents(*card.medium, {"LAST.TXT"}), "last");
}

TEST(Hardprep, RunningTwiceGivesTheSameCard) {
    // The medium outlives the SimPc of each pass. The first pass has to create DATA.FIL, while the
    // second finds it there and takes the path for an existing file, which must not change a byte.
    auto card_medium = cards::fresh();
    std::vector<uint8_t> after_first;
    for (int pass = 0; pass < 2; ++pass) {
        SimPc pc = redirected();
        pc.insert_card('E', card_medium);
        EXPECT_EQ(pc.run(hardprep::main), 0);
        if (pass == 0)
            after_first = card_medium->bytes();
    }
    EXPECT_EQ(card_medium->bytes(), after_first);
}

TEST(Hardprep, WorksInTheDrivesCurrentDirectory) {
    // Only the drive in the tail counts. The path after it is ignored, and the file goes to LOGS,
    // which insert_card is given as the current directory.
    SimPc pc = redirected("E:\\ignored");
    auto medium = cards::fresh();
    ASSERT_TRUE(pc::tools::add_directory(*medium, {"LOGS"}).ok());
    pc.insert_card('E', medium, "LOGS");
    EXPECT_EQ(pc.run(hardprep::main), 0);
    EXPECT_TRUE(cards::entry(*medium, "DATA.FIL", {"LOGS"}));
    EXPECT_FALSE(cards::entry(*medium, "DATA.FIL"));
}

TEST(Hardprep, AReadOnlyFileOrADirectoryOfThatNameIsRefused) {
    for (const bool directory : {false, true}) {
        SimPc pc = redirected();
        auto medium = cards::fresh();
        if (directory)
            ASSERT_TRUE(pc::tools::add_directory(*medium, {"DATA.FIL"}).ok());
        else
            cards::put(*medium, {"DATA.FIL"}, "old data", pc::attribute::ReadOnly);
        // The snapshot is taken after the setup and before the run, so the comparison covers the
        // entire card, directory entries included, and not just the contents of one file.
        const std::vector<uint8_t> before = medium->bytes();
        pc.insert_card('E', medium);

        Outcome result = run(pc);

        EXPECT_EQ(result.status, 75);
        expect_report(result.output, "Path/File access error");
        EXPECT_EQ(medium->bytes(), before) << "directory: " << directory;
    }
}

TEST(Hardprep, DrivesThatDoNotExistAreUnavailable) {
    // The only card is put in C. E and Z are letters without a card inserted here, while "1:" and
    // "::" do not begin with a letter at all; all four must end in the same failure.
    for (const std::string tail : {"E:", "1:", "::", "Z:"}) {
        SimPc pc = redirected(tail);
        pc.insert_card('C', cards::fresh());
        Outcome result = run(pc);
        EXPECT_EQ(result.status, 68) << tail;
        expect_report(result.output, "Device unavailable");
    }
}

// One planned answer and the failure it must lead to. The function and occurrence pick the
// request: 0x3D01 with occurrence 2 is the open after a create, which is reached only when the
// file was missing, so those cases have file_exists false.
struct OpenCase {
    const char* what;
    pc::DosVersion version;
    bool file_exists;
    uint16_t function;
    int occurrence;
    IoError answer;
    int failure;
    const char* text;
};

TEST(Hardprep, EveryAnswerOfTheOpenGivesItsFailure) {
    const pc::DosVersion dos2{2, 11};
    const pc::DosVersion dos3{3, 30};
    // The second code refines the first. On DOS 3.30 it decides the failure: a sharing or lock
    // violation gives 70, plain access denied 75. On DOS 2.11 the same sharing answer gives 75,
    // since that version has no request for extended errors.
    const IoError sharing = IoError::dos(DosError::AccessDenied, DosError::SharingViolation);
    const IoError locked = IoError::dos(DosError::AccessDenied, DosError::LockViolation);
    const IoError denied = IoError::dos(DosError::AccessDenied);
    const IoError no_entry = IoError::dos(DosError::AccessDenied, DosError::CannotMakeDirectoryEntry);
    // Access denied from the create also depends on the version. DOS 3.30 separates a directory
    // entry that cannot be made, 67, from a plain refusal, 75, while DOS 2.11 gives 67 for the
    // plain refusal.
    const OpenCase cases[] = {
        {"current directory refused", dos3, true, 0x47, 1, IoError::dos(DosError::InvalidDrive), 68,
         "Device unavailable"},
        {"path not found", dos3, true, 0x3D01, 1, IoError::dos(DosError::PathNotFound), 76, "Path not found"},
        {"open: sharing violation", dos3, true, 0x3D01, 1, sharing, 70, "Permission denied"},
        {"open: lock violation", dos3, true, 0x3D01, 1, locked, 70, "Permission denied"},
        {"open: access denied", dos3, true, 0x3D01, 1, denied, 75, "Path/File access error"},
        {"open: access denied on DOS 2", dos2, true, 0x3D01, 1, sharing, 75, "Path/File access error"},
        {"open: too many open files", dos3, true, 0x3D01, 1, IoError::dos(DosError::TooManyOpenFiles), 67,
         "Too many files"},
        {"create: no directory entry", dos3, false, 0x3C, 1, no_entry, 67, "Too many files"},
        {"create: access denied", dos3, false, 0x3C, 1, denied, 75, "Path/File access error"},
        {"create: access denied on DOS 2", dos2, false, 0x3C, 1, denied, 67, "Too many files"},
        {"create: file not found", dos3, false, 0x3C, 1, IoError::dos(DosError::FileNotFound), 53,
         "File not found"},
        {"create: other", dos3, false, 0x3C, 1, IoError::dos(DosError::TooManyOpenFiles), 67, "Too many files"},
        {"open again: sharing violation", dos3, false, 0x3D01, 2, sharing, 70, "Permission denied"},
        {"open again: access denied", dos3, false, 0x3D01, 2, denied, 75, "Path/File access error"},
        {"open again: file not found", dos3, false, 0x3D01, 2, IoError::dos(DosError::FileNotFound), 53,
         "File not found"},
        {"open again: other", dos2, false, 0x3D01, 2, IoError::dos(DosError::InvalidAccessCode), 67,
         "Too many files"},
    };
    for (const OpenCase& c : cases) {
        SimPc pc = redirected();
        pc.version = c.version;
        auto medium = cards::fresh();
        if (c.file_exists)
            cards::put(*medium, {"DATA.FIL"}, "old");
        pc.insert_card('E', medium);
        // Only the chosen occurrence gets the planned answer; the requests before it run normally.
        // For the second 3D01h, the first open misses the file, the create makes it, and the open
        // after that fails.
        pc.plan.faults = {Fault::at(c.function, c.occurrence, c.answer)};

        Outcome result = run(pc);

        EXPECT_EQ(result.status, c.failure) << c.what;
        expect_report(result.output, c.text);
        EXPECT_EQ(pc.dos().open_file_handles(), 0) << c.what;
        // The cases with an existing file all fail before the cut-off, so its old contents must
        // still be there.
        if (c.file_exists) {
            EXPECT_EQ(cards::contents(*medium, {"DATA.FIL"}), "old") << c.what;
        } else if (c.function == 0x3D01) {
            // A file created before the failure stays, empty.
            EXPECT_EQ(cards::entry(*medium, "DATA.FIL")->size, 0u) << c.what;
        }
    }
}

// Here the error comes from the device and passes through the critical error handler, so the
// requests that the handler makes are checked along with the failure.
struct CriticalCase {
    const char* what;
    pc::DosVersion version;
    IoError error;
    int failure;
    std::vector<std::string> handler_requests;  // what the handler asks DOS, in order
};

// Critical errors at the open: the handler's own requests, then the failure.
TEST(Hardprep, CriticalErrorsBecomeTheirFailures) {
    const pc::DosVersion dos3{3, 30};
    const pc::DosVersion dos2{2, 11};
    // The handler resets the disk with 0Dh only for a write-protected card. It asks for the
    // extended error with 59h on DOS 3.30 but not on 2.11, and 30h ends every list. The sharing
    // violation shows why 59h matters: the device error is a general failure, yet the result is 70
    // and not 57.
    const CriticalCase cases[] = {
        {"write protected", dos3, IoError::device_error(DeviceError::WriteProtected), 70, {"0Dh", "59h", "30h"}},
        {"write protected on DOS 2", dos2, IoError::device_error(DeviceError::WriteProtected), 70, {"0Dh", "30h"}},
        {"sharing violation", dos3, IoError::device_error(DeviceError::GeneralFailure, DosError::SharingViolation),
         70, {"59h", "30h"}},
        {"unknown unit", dos3, IoError::device_error(DeviceError::UnknownUnit), 68, {"59h", "30h"}},
        {"not ready", dos3, IoError::device_error(DeviceError::NotReady), 71, {"59h", "30h"}},
        {"unknown media", dos3, IoError::device_error(DeviceError::UnknownMedia), 72, {"59h", "30h"}},
        {"write fault", dos3, IoError::device_error(DeviceError::WriteFault), 25, {"59h", "30h"}},
        {"general failure", dos2, IoError::device_error(DeviceError::GeneralFailure), 57, {"30h"}},
    };
    for (const CriticalCase& c : cases) {
        SimPc pc = redirected();
        pc.version = c.version;
        pc.insert_card('E', cards::fresh());
        pc.plan.faults = {Fault::at(0x3D01, 1, c.error)};

        Outcome result = run(pc);

        EXPECT_EQ(result.status, c.failure) << c.what;
        // A report has one line feed before its text and one after it, so a count of 2 means a
        // single report.
        EXPECT_EQ(std::count_if(result.output.begin(), result.output.end(), [](char ch) { return ch == '\n'; }), 2)
            << c.what;
        // After the critical error: the handler's requests, and no retry of the open.
        std::vector<std::string> after;
        bool seen = false;
        for (const std::string& line : result.trace) {
            // Opens and closes are left out, because they belong to the program's handling of the
            // file and not to the handler's questions. A search with rfind from position 0 tests
            // whether the line starts with the text.
            const bool file_request = line.rfind("3D", 0) == 0 || line.rfind("3E", 0) == 0;
            // Collecting stops at the expected length, so later requests cannot disturb the
            // comparison. The line is cut at its first space: a line that begins "59h " is kept as
            // "59h".
            if (seen && !file_request && after.size() < c.handler_requests.size())
                after.push_back(line.substr(0, line.find(' ')));
            // This is set after the line has been looked at, so the critical error's own line is
            // not collected.
            seen = seen || line.find("critical") != std::string::npos;
        }
        EXPECT_EQ(after, c.handler_requests) << c.what;
        EXPECT_EQ(std::count_if(result.trace.begin(), result.trace.end(),
                                [](const std::string& l) { return l.rfind("3D01h", 0) == 0; }),
                  1)
            << c.what;
    }
}

TEST(Hardprep, AWriteProtectedCardRefusesTheCreateOrTheCutOff) {
    {
        SimPc pc = redirected();
        auto card = pc.insert_card('E', cards::fresh());
        card.faults->write_protected = true;
        Outcome result = run(pc);
        EXPECT_EQ(result.status, 70);
        expect_report(result.output, "Permission denied");
        // With no file on the card, the refusal comes at the create, and no entry may appear.
        EXPECT_FALSE(cards::entry(*card.medium, "DATA.FIL"));
    }
    {
        SimPc pc = redirected();
        auto card = pc.insert_card('E', cards::fresh());
        cards::put(*card.medium, {"DATA.FIL"}, "logged data");
        card.faults->write_protected = true;
        Outcome result = run(pc);
        EXPECT_EQ(result.status, 70);
        expect_report(result.output, "Permission denied");
        // With the file present, the open succeeds and the cut-off is refused. The old data must
        // survive, and the handle from the successful open must still be closed.
        EXPECT_EQ(cards::contents(*card.medium, {"DATA.FIL"}), "logged data");
        EXPECT_EQ(pc.dos().open_file_handles(), 0);
    }
}

TEST(Hardprep, ACardPulledBeforeTheFirstRequestIsNotReady) {
    SimPc pc = redirected();
    pc.insert_card('E', cards::fresh());
    pc.plan.faults = {Fault::card_removed(1)};
    Outcome result = run(pc);
    EXPECT_EQ(result.status, 71);
    expect_report(result.output, "Disk not ready");
    // The first three entries are 30h and two 4400h requests on the standard handles, none of
    // which needs the card. The request for the current directory is the first to reach the drive,
    // and 02h is the device error for a drive that is not ready.
    EXPECT_EQ(result.trace[3], "47h drive E -> critical 02h disk");
}

TEST(Hardprep, AMissingCardIsNotReady) {
    SimPc pc = redirected();
    auto card = pc.insert_card('E', cards::fresh());
    // The card is missing from the start here, not pulled by a planned fault, and the outcome has
    // to be the same.
    card.faults->removed = true;
    Outcome result = run(pc);
    EXPECT_EQ(result.status, 71);
    expect_report(result.output, "Disk not ready");
}

// One fault from the cut-off onwards. Besides the failure, each case fixes how many close and move
// requests the trace holds, which shows how far the program got and how it let go of the file.
struct CloseCase {
    const char* what;
    uint16_t function;
    int occurrence;
    IoError error;
    int failure;
    int closes;  // 3Eh requests, the one after the create included
    int moves;   // 4202h requests
};

// A close that fails is reported once and never tried again; failures that
// let go of the file close its handle first.
TEST(Hardprep, AFailingCloseIsReportedOnceAndNotTriedAgain) {
    // The card starts without DATA.FIL, so the first 3Eh is the close after the create and a fault
    // on the final close needs occurrence 2. The cut-off comes before the 4202h move, so a failure
    // there gives 0 moves and 2 closes: the one after the create and the one that releases the
    // reopened file.
    const CloseCase cases[] = {
        {"cut-off refused", 0x40, 1, IoError::dos(DosError::AccessDenied), 75, 2, 0},
        {"cut-off: lock violation", 0x40, 1, IoError::dos(DosError::AccessDenied, DosError::LockViolation), 70, 2, 0},
        {"move to the end refused", 0x4202, 1, IoError::dos(DosError::InvalidHandle), 63, 1, 1},
        {"close refused", 0x3E, 2, IoError::dos(DosError::InvalidHandle), 75, 3, 1},
        {"card removed at the close", 0x3E, 2, IoError::device_error(DeviceError::NotReady), 71, 3, 1},
        {"unknown unit at the close", 0x3E, 2, IoError::device_error(DeviceError::UnknownUnit), 68, 2, 1},
        {"write protected at the cut-off", 0x40, 1, IoError::device_error(DeviceError::WriteProtected), 70, 2, 0},
    };
    for (const CloseCase& c : cases) {
        SimPc pc = redirected();
        pc.insert_card('E', cards::fresh());
        // The fault is for one occurrence, so a further request of the same kind would run
        // normally and show up in the counts below.
        pc.plan.faults = {Fault::at(c.function, c.occurrence, c.error)};

        Outcome result = run(pc);

        EXPECT_EQ(result.status, c.failure) << c.what;
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 2) << c.what << ": " << result.output;
        EXPECT_EQ(std::count_if(result.trace.begin(), result.trace.end(),
                                [](const std::string& l) { return l.rfind("3Eh", 0) == 0; }),
                  c.closes)
            << c.what;
        EXPECT_EQ(std::count_if(result.trace.begin(), result.trace.end(),
                                [](const std::string& l) { return l.rfind("4202h", 0) == 0; }),
                  c.moves)
            << c.what;
    }
}

// A missing card at the console: on a marked screen, the report's rows
// are written and the rows between them passed over; a key typed before
// the prompt is discarded and the one typed at it read.
TEST(Hardprep, AtTheConsoleTheReportWaitsForAKey) {
    SimPc pc;
    pc.command_tail = "E:";
    pc.start_cursor = {5, 0};
    pc.keyboard.typed_before = "x";
    pc.keyboard.typed_after = "y";
    pc.insert_card('E', cards::fresh()).faults->removed = true;

    EXPECT_EQ(pc.run(screens::on_marked_screen(hardprep::main, pc.columns, pc.rows)), 71);

    // The address is taken from the screen because the test does not fix its value. If row 6 held
    // none of the right form, the placeholder would go into the expected row and the comparison
    // would fail.
    const std::string address = report::address_in(pc.screen().row_text(6));
    // The cursor starts in row 5 and the report's leading line end moves it to row 6. The prompt
    // follows in row 8, with row 7 passed over, and its line end leads to row 9.
    EXPECT_EQ(screens::rows(pc.screen(), 5, 5), (std::vector<std::string>{
        screens::marked("", 80, 5),
        screens::marked("Disk not ready in module HARDPREP at address " + address, 80, 6),
        screens::marked("", 80, 7),
        screens::marked("Hit any key to return to system", 80, 8),
        screens::marked("", 80, 9)}));
    EXPECT_EQ(pc.keyboard.keys_read(), 1);
    EXPECT_EQ(pc.keyboard.keys_discarded(), 1);
    // The cursor ends at the start of the row after the prompt, shown as it was.
    EXPECT_EQ(pc.screen().cursor(), (pc::Position{9, 0}));
    EXPECT_EQ(pc.screen().cursor_shape(), (pc::CursorShape{6, 7}));
}

// Standard output on a printer that is out of paper: the usage screen's
// first write is a critical error on a character device.
TEST(Hardprep, APrinterOutOfPaperEndsTheUsageScreen) {
    SimPc pc;
    // An empty tail names no drive, which brings up the usage screen in place of the file work.
    pc.command_tail = "";
    pc.output = Target::Printer;
    pc.build_output_device = [](pc::sim::CapturingStream& printer) { printer.out_of_paper = true; };

    EXPECT_EQ(pc.run(hardprep::main), 27);

    EXPECT_EQ(pc.output_bytes(), "");
    const auto trace = pc.trace({"40h"});
    // Asserted so that trace[0] is not read from an empty list.
    ASSERT_FALSE(trace.empty());
    // The usage text's first request asks for 74 bytes and none of them arrive, so the output is
    // empty. The line ends in "device" where a failing card shows "disk", and 09h is the device
    // error for a printer out of paper.
    EXPECT_EQ(trace[0], "40h handle 1 count 74 -> critical 09h device");
    EXPECT_TRUE(pc.vectors_restored());
}

}  // namespace
