/*
 * Takes a program from start-up to its termination through DOS. run_program calls start_up and
 * then run_job; a Failure thrown out of the job goes to end_after_report, a job that returns goes
 * to orderly_end, and both ways meet in end_with_failures_reported and exit_steps. start_up must
 * come first, because it fills channel_, critical_handler_ and console_, which the other methods
 * dereference unchecked. The job statements enter their call site in failures_ before they act.
 */
#include "front/runtime.h"

#include "front/command_tail.h"
#include "pc/base/unexamined.h"

namespace front {

namespace {

// Entry i belongs to ours[i] in start_up and to saved_vectors_[i], which has three slots, so a
// change here needs both of them changed too.
constexpr uint8_t taken_over[] = {pc::vector::DivideFault, pc::vector::Overflow, pc::vector::CriticalError};

// Goes straight to handle 1, so start_up can use it while console_ is still empty.
void write_stdout(pc::Dos& dos, std::string_view text) {
    pc::output_may_be_lost(dos.write(1, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
}

}  // namespace

void run_program(pc::Machine& machine, const ProgramInfo& program) {
    Runtime runtime(machine, program);
    // Stands outside the try because end_after_report needs the channel and the console, which
    // exist only once start_up is through.
    runtime.start_up();
    try {
        runtime.run_job();
    } catch (const Failure& failure) {
        runtime.end_after_report(failure);
    }
}

Runtime::Runtime(pc::Machine& machine, const ProgramInfo& program)
    : machine_(machine), dos_(machine.dos), program_(program), failures_(program.segment),
      divide_handler_(failures_), overflow_handler_(failures_) {}

void Runtime::start_up() {
    version_ = dos_.get_version();
    if (version_.major < 2)
        dos_.terminate_dos1();
    for (const std::string& entry : dos_.environment()) {
        if (entry.rfind("NO87=", 0) != 0)
            continue;
        std::string_view value = std::string_view(entry).substr(5);
        // With nothing but spaces find_first_not_of gives npos, which the minimum turns into the
        // full length, leaving an empty value and no output; "NO87=  off" shows "off".
        value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
        if (!value.empty()) {
            write_stdout(dos_, value);
            write_stdout(dos_, "\r\n");
        }
        break;
    }
    // Checked before a vector or the break state is touched, so this end has nothing to put back.
    if (!version_.at_least(2, 10)) {
        write_stdout(dos_, "\r\nRequires DOS 2.10 or later");
        dos_.terminate(ExitStatus::old_dos);
    }
    channel_.emplace(dos_, failures_, version_);
    critical_handler_.emplace(dos_, failures_, *channel_, version_);
    pc::InterruptHandler* ours[] = {&divide_handler_, &overflow_handler_, &*critical_handler_};
    for (size_t i = 0; i < std::size(taken_over); ++i) {
        saved_vectors_[i] = dos_.get_vector(taken_over[i]);
        dos_.set_vector(taken_over[i], ours[i]);
    }
    console_.emplace(dos_, machine_.bios, failures_);
    saved_break_state_ = dos_.get_break_state();
    dos_.set_break_state(false);
}

void Runtime::print_usage() {
    for (std::string_view line : program_.usage)
        print_line(line);
}

void Runtime::run_job() {
    const std::string tail = read_command_tail(dos_.command_tail());
    const std::optional<std::string> path = data_file_path(tail);
    if (!path) {
        print_usage();
        exit_status_.usage_shown();
        // Does not return, so the job below has a path to work on.
        orderly_end();
    }
    program_.job(*this, *path);
    orderly_end();
}

void Runtime::open_data_file(const std::string& path, Site site) {
    failures_.enter_statement(site);
    channel_->open(path);
}

void Runtime::append(std::string_view text, Site site) {
    failures_.enter_statement(site);
    channel_->append(text);
}

void Runtime::append(ConstantText text, Site site) {
    failures_.enter_statement(site);
    channel_->append(text);
}

void Runtime::close_all_files(Site site) {
    failures_.enter_statement(site);
    channel_->close_all_files();
}

void Runtime::print_line(std::string_view text, Site site) {
    failures_.enter_statement(site);
    console().print_line(text);
}

void Runtime::print_text(std::string_view text, Site site) {
    failures_.enter_statement(site);
    console().print_text(text);
}

void Runtime::print_single(float value, Site site) {
    failures_.enter_statement(site);
    console().print_single(value);
}

void Runtime::move_to_column(uint16_t column, Site site) {
    failures_.enter_statement(site);
    console().move_to_column(column);
}

bool Runtime::trap_takes(const Failure& failure) {
    if (!trap_armed_ || trap_running_)
        return false;
    trap_running_ = true;
    exit_status_.failure_trapped(failure);
    return true;
}

// Each channel is tried once; a failing close is reported and the end goes on.
void Runtime::close_files_reporting_failures() {
    // The way out is a close that raises no Failure, so the loop relies on a failing call having
    // given up the channel it failed on.
    for (;;) {
        try {
            channel_->close_all_files();
            return;
        } catch (const Failure& failure) {
            show_report(failure);
        }
    }
}

void Runtime::orderly_end(Site site) {
    failures_.enter_statement(site);
    // An old failure number would make exit_steps show the key prompt after an orderly end.
    failures_.clear();
    end_with_failures_reported();
}

// After a report the failure number keeps its value, for the key prompt.
void Runtime::end_after_report(const Failure& failure) {
    show_report(failure);
    end_with_failures_reported();
}

// From here on no failure is trapped.
void Runtime::end_with_failures_reported() {
    trap_running_ = true;
    close_files_reporting_failures();
    exit_steps();
}

void Runtime::exit_steps() {
    close_files_reporting_failures();
    if (failures_.number() != 0 && console().input_is_console() && console().output_is_console())
        show_key_prompt();
    console().restore();
    dos_.set_break_state(saved_break_state_);
    // The handlers are members of this Runtime, so the vectors must stop pointing at them before
    // the run ends.
    for (size_t i = 0; i < std::size(taken_over); ++i)
        dos_.set_vector(taken_over[i], saved_vectors_[i]);
    dos_.terminate(exit_status_.value());
}

}  // namespace front
