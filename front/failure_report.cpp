// The failure report and the key prompt. Both go character by character
// through DOS's direct console output, so they follow standard output
// wherever it leads; the console layer's cursor record is kept in step.

#include <cstdio>

#include "front/runtime.h"
#include "pc/base/unexamined.h"

namespace front {

namespace {

constexpr uint32_t key_prompt_pause = 200 * 1000;

}  // namespace

void Runtime::console_text(std::string_view text) {
    for (char ch : text)
        dos_.direct_console_output(static_cast<uint8_t>(ch));
}

void Runtime::console_line_end() {
    console_text("\r\n");
    console().next_row();
}

void Runtime::show_report(const Failure& failure) {
    exit_status_.failure_reported(failure);
    console_line_end();
    console_text(failure_text(failure.number));
    console_text(" in ");
    if (program_.line_numbers)
        console_text("line No line number in ");
    console_text("module ");
    console_text(program_.name);
    char address[16];
    std::snprintf(address, sizeof address, "%04X:%04X", failure.address.segment, failure.address.offset);
    console_text(" at address ");
    console_text(address);
    console_line_end();
}

void Runtime::show_key_prompt() {
    console_line_end();
    console_text("Hit any key to return to system");
    machine_.cpu.count_down(key_prompt_pause);
    pc::made_for_its_effect(dos_.flush_and_read_key());
    console_line_end();
}

}  // namespace front
