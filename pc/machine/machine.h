#pragma once
// A PC as a program sees it: the DOS kernel, the BIOS with its text screen,
// and the processor. The host and the simulated PC each build one.

#include <functional>
#include <optional>

#include "pc/bios/bios.h"
#include "pc/dos/dos.h"
#include "pc/bios/keyboard.h"

namespace pc::inline machine {

struct Machine {
    Dos& dos;
    Bios& bios;
    Cpu& cpu;
};

// A program's entry: the programs' own main, or a test's wrapping of one.
using ProgramMain = std::function<void(Machine&)>;

// Runs `program` until it ends through DOS; the exit status it set, or none
// for the DOS 1 end. A program that returns without terminating ends with 0.
std::optional<uint8_t> run_program(Machine& machine, const ProgramMain& program);

}  // namespace pc::machine
