#pragma once
// Numbered failures: the exception that carries a failure from the
// statement that met it to the failure trap or the failure report, the
// texts of the numbers, and the failure number that the program keeps.

#include <cstdint>
#include <source_location>
#include <string_view>

namespace front {

namespace failure {
inline constexpr uint8_t IllegalFunctionCall = 5;
inline constexpr uint8_t Overflow = 6;
inline constexpr uint8_t DivisionByZero = 11;
inline constexpr uint8_t DeviceTimeout = 24;
inline constexpr uint8_t DeviceFault = 25;
inline constexpr uint8_t OutOfPaper = 27;
inline constexpr uint8_t FileNotFound = 53;
inline constexpr uint8_t DeviceIoError = 57;
inline constexpr uint8_t DiskFull = 61;
inline constexpr uint8_t BadRecordNumber = 63;
inline constexpr uint8_t TooManyFiles = 67;
inline constexpr uint8_t DeviceUnavailable = 68;
inline constexpr uint8_t PermissionDenied = 70;
inline constexpr uint8_t DiskNotReady = 71;
inline constexpr uint8_t DiskMediaError = 72;
inline constexpr uint8_t PathFileAccessError = 75;
inline constexpr uint8_t PathNotFound = 76;
}  // namespace failure

// The text of a failure number, "Unprintable error" for one without a text.
std::string_view failure_text(uint16_t number);

// The place of the failing statement: a segment for the whole program and
// an offset that stands for the call site of the operation that failed.
struct StatementAddress {
    uint16_t segment = 0;
    uint16_t offset = 0;
    bool operator==(const StatementAddress&) const = default;
};

// Offsets are derived from the call site (file, line, column), so each
// statement of a program keeps its own pair from run to run.
uint16_t statement_offset(const std::source_location& site);

struct Failure {
    uint8_t number;
    StatementAddress address;
};

// The program's record of failures: the number of the last one raised and
// the statement in progress, whose address a raised failure carries.
class Failures {
public:
    explicit Failures(uint16_t segment) : segment_(segment) {}

    uint16_t number() const { return number_; }
    void clear() { number_ = 0; }

    // Marks the start of an operation called from the program's statement
    // at `site`; its address is worked out only when a failure needs it.
    void enter_statement(const std::source_location& site) { site_ = site; }

    // Sets the failure number and leaves the statement; never returns.
    [[noreturn]] void raise(uint8_t number);

private:
    uint16_t segment_;
    uint16_t number_ = 0;
    std::source_location site_{};
};

}  // namespace front
