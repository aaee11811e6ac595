// Critical errors as a run meets them: the failure that a fault on the
// card or on a character device ends as, and whether the data file is
// closed before that failure is reported.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "pc/sim/sim_pc.h"
#include "tests/front/test_program.h"
#include "tests/programs/card_fixture.h"
#include "tests/support/case_name.h"

namespace {

using pc::DeviceError;
using pc::DosError;
using pc::IoError;
using pc::sim::Fault;
using pc::sim::SimPc;
using pc::sim::Target;

constexpr pc::DosVersion dos2{2, 11};
constexpr pc::DosVersion dos3{3, 0};
constexpr pc::DosVersion dos6{6, 22};

// The failure text of a report "\r\nTEXT in module TESTPROG at address ...".
std::string reported_text(const std::string& output) {
    const size_t end = output.find(" in module TESTPROG at address ");
    if (output.rfind("\r\n", 0) != 0 || end == std::string::npos)
        return "<no report in \"" + output + "\">";
    return output.substr(2, end - 2);
}

IoError device(DeviceError code) { return IoError::device_error(code); }
IoError device(DeviceError code, DosError extended) { return IoError::device_error(code, extended); }

void open_data_file(front::Runtime& run) { run.open_data_file("E:DATA.FIL"); }

struct CardCase {
    const char* what;
    pc::DosVersion version;
    bool write_protected;         // the card's own switch
    std::optional<IoError> open;  // else a device error answering the open
    const char* report;
    int failure;
};

void PrintTo(const CardCase& c, std::ostream* out) { *out << c.what; }

class CriticalErrorOnTheCard : public testing::TestWithParam<CardCase> {};

TEST_P(CriticalErrorOnTheCard, EndsAsTheFailureItStandsFor) {
    const CardCase& c = GetParam();
    SimPc pc;
    pc.version = c.version;
    pc.output = Target::File;
    auto card = pc.insert_card('E', cards::fresh());
    card.faults->write_protected = c.write_protected;
    if (c.open)
        pc.plan.faults = {Fault::at(0x3D01, 1, *c.open)};

    EXPECT_EQ(testprog::run(pc, open_data_file), c.failure);

    EXPECT_EQ(reported_text(pc.output_bytes()), c.report);
    EXPECT_EQ(pc.dos().open_file_handles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rules, CriticalErrorOnTheCard, testing::Values(
    CardCase{"write-protected card", dos6, true, std::nullopt, "Permission denied", 70},
    CardCase{"write-protected card on DOS 2", dos2, true, std::nullopt, "Permission denied", 70},
    // A sharing or lock violation decides before the device's code, from
    // DOS 3.0 on; DOS 2 keeps no extended error and the code alone decides.
    CardCase{"sharing violation beats not ready", dos3, false,
             device(DeviceError::NotReady, DosError::SharingViolation), "Permission denied", 70},
    CardCase{"lock violation beats a general failure", dos6, false,
             device(DeviceError::GeneralFailure, DosError::LockViolation), "Permission denied", 70},
    CardCase{"sharing violation unseen on DOS 2", dos2, false,
             device(DeviceError::NotReady, DosError::SharingViolation), "Disk not ready", 71},
    CardCase{"not ready", dos6, false, device(DeviceError::NotReady), "Disk not ready", 71},
    CardCase{"unknown media", dos6, false, device(DeviceError::UnknownMedia), "Disk-media error", 72},
    CardCase{"unknown unit", dos6, false, device(DeviceError::UnknownUnit), "Device unavailable", 68},
    CardCase{"write fault", dos6, false, device(DeviceError::WriteFault), "Device fault", 25},
    // Every code without a rule of its own: the first and the last of them,
    // and those next to codes that have one.
    CardCase{"unknown command", dos6, false, device(DeviceError::UnknownCommand), "Device I/O error", 57},
    CardCase{"seek error", dos6, false, device(DeviceError::SeekError), "Device I/O error", 57},
    CardCase{"sector not found", dos6, false, device(DeviceError::SectorNotFound), "Device I/O error", 57},
    CardCase{"read fault", dos6, false, device(DeviceError::ReadFault), "Device I/O error", 57},
    CardCase{"general failure", dos6, false, device(DeviceError::GeneralFailure), "Device I/O error", 57}),
    support::CaseName());

// Standard output on a character device whose first write meets the error;
// the report follows on the same device.
struct DeviceCase {
    const char* what;
    uint16_t attribute;  // the device driver's attribute word
    DeviceError error;
    const char* report;
    int failure;
};

void PrintTo(const DeviceCase& c, std::ostream* out) { *out << c.what; }

class CriticalErrorOnADevice : public testing::TestWithParam<DeviceCase> {};

TEST_P(CriticalErrorOnADevice, EndsAsTheFailureItStandsFor) {
    const DeviceCase& c = GetParam();
    SimPc pc;
    pc.output = Target::Printer;
    pc.printer_attribute = c.attribute;
    pc.plan.faults = {Fault::at(0x40, 1, device(c.error))};

    EXPECT_EQ(testprog::run(pc, [](front::Runtime& run) { run.print_text("x"); }), c.failure);

    EXPECT_EQ(reported_text(pc.output_bytes()), c.report);
}

// Bit 7 of the attribute word marks a device that can time out; without
// it a device's "not ready" reads as a disk's.
INSTANTIATE_TEST_SUITE_P(Rules, CriticalErrorOnADevice, testing::Values(
    DeviceCase{"printer not ready", 0xA0C0, DeviceError::NotReady, "Device timeout", 24},
    DeviceCase{"bit 7 alone", 0x0080, DeviceError::NotReady, "Device timeout", 24},
    DeviceCase{"every bit but 7", 0xFF7F, DeviceError::NotReady, "Disk not ready", 71},
    DeviceCase{"unknown media without bit 7", 0xFF7F, DeviceError::UnknownMedia, "Disk-media error", 72},
    DeviceCase{"other error with bit 7", 0xA0C0, DeviceError::GeneralFailure, "Device I/O error", 57},
    DeviceCase{"write fault before the timeout rule", 0xA0C0, DeviceError::WriteFault, "Device fault", 25},
    DeviceCase{"out of paper", 0xA0C0, DeviceError::OutOfPaper, "Out of paper", 27}),
    support::CaseName());

// The last block goes to the card at the close and meets the error there.
// A failure of the medium closes the file at once, before the report; any
// other leaves it to DOS at the end of the program.
struct CloseCase {
    const char* what;
    DeviceError error;
    int failure;
    bool closed_before_the_report;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.what; }

class CriticalErrorAtTheClose : public testing::TestWithParam<CloseCase> {};

TEST_P(CriticalErrorAtTheClose, ClosesTheFileFirstOnlyForAFailureOfTheMedium) {
    const CloseCase& c = GetParam();
    SimPc pc;
    pc.output = Target::File;
    pc.plan.trace_console_output = true;
    pc.insert_card('E', cards::fresh());
    // The first write at the close cuts the old contents off, the second hands the block over.
    pc.plan.faults = {Fault::at(0x40, 2, device(c.error))};

    EXPECT_EQ(testprog::run(pc, [](front::Runtime& run) {
                  run.open_data_file("E:DATA.FIL");
                  run.append("x");
                  run.close_all_files();
              }),
              c.failure);

    const std::vector<std::string> trace = pc.trace({"3Eh", "06h"});
    const auto is_close = [](const std::string& l) { return l.rfind("3Eh", 0) == 0; };
    const auto report = std::find_if_not(trace.begin(), trace.end(), is_close);
    ASSERT_NE(report, trace.end());
    // The close after the create, then the handler's own.
    EXPECT_EQ(std::count_if(trace.begin(), report, is_close), c.closed_before_the_report ? 2 : 1);
    EXPECT_EQ(std::count_if(report, trace.end(), is_close), 0);
}

INSTANTIATE_TEST_SUITE_P(Rules, CriticalErrorAtTheClose, testing::Values(
    CloseCase{"write protected", DeviceError::WriteProtected, 70, true},
    CloseCase{"not ready", DeviceError::NotReady, 71, true},
    CloseCase{"unknown media", DeviceError::UnknownMedia, 72, true},
    CloseCase{"sector not found", DeviceError::SectorNotFound, 57, true},
    CloseCase{"write fault", DeviceError::WriteFault, 25, false},
    CloseCase{"unknown unit", DeviceError::UnknownUnit, 68, false}),
    support::CaseName());

}  // namespace
