#pragma once
// One run of a program: start-up, the command tail, the job, and the end,
// with failures going to the failure trap or to the failure report. The
// jobs reach the console layer and the data file channel through here, so
// that every failure carries the address of the job's statement.

#include <array>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "front/console.h"
#include "front/data_file_channel.h"
#include "front/exit_status.h"
#include "front/failure.h"
#include "front/interrupt_handlers.h"
#include "front/constant_text.h"
#include "front/program.h"
#include "pc/machine/machine.h"

namespace front {

// Runs `program` on `machine` from start-up to its end through DOS.
void run_program(pc::Machine& machine, const ProgramInfo& program);

class Runtime {
public:
    using Site = std::source_location;

    Runtime(pc::Machine& machine, const ProgramInfo& program);

    // --- the jobs' statements
    void open_data_file(const std::string& path, Site site = Site::current());
    void append(std::string_view text, Site site = Site::current());
    void append(ConstantText text, Site site = Site::current());
    void close_all_files(Site site = Site::current());
    void print_line(std::string_view text, Site site = Site::current());
    void print_text(std::string_view text, Site site = Site::current());
    void print_single(float value, Site site = Site::current());
    void move_to_column(uint16_t column, Site site = Site::current());

    // The failure trap: armed once; it takes the first failure raised after
    // that, and none once it has taken one or the end has begun.
    void arm_trap() { trap_armed_ = true; }
    bool trap_takes(const Failure& failure);
    uint16_t failure_number() const { return failures_.number(); }

    [[noreturn]] void orderly_end(Site site = Site::current());

    // --- for run_program
    void start_up();
    void run_job();
    [[noreturn]] void end_after_report(const Failure& failure);

private:
    void show_report(const Failure& failure);
    void show_key_prompt();
    void console_line_end();
    void console_text(std::string_view text);
    void close_files_reporting_failures();
    [[noreturn]] void end_with_failures_reported();
    [[noreturn]] void exit_steps();
    void print_usage();
    Console& console() { return *console_; }

    pc::Machine& machine_;
    pc::Dos& dos_;
    const ProgramInfo& program_;
    Failures failures_;
    std::optional<DataFileChannel> channel_;  // set up once the DOS version is known
    std::optional<Console> console_;
    pc::DosVersion version_{};
    DivideFaultHandler divide_handler_;
    OverflowHandler overflow_handler_;
    std::optional<CriticalErrorHandler> critical_handler_;
    std::array<pc::InterruptHandler*, 3> saved_vectors_{};
    bool saved_break_state_ = false;
    bool trap_armed_ = false;
    bool trap_running_ = false;
    ExitStatus exit_status_;
};

}  // namespace front
