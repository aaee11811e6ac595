#pragma once
// What makes one program of the pair: its name, its usage screen, whether
// its failure report carries the line pieces, and its job.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace front {

class Runtime;

// Given the data file path; ends the program and never returns.
using Job = void (*)(Runtime& runtime, const std::string& data_file_path);

struct ProgramInfo {
    std::string_view name;  // eight characters, as the failure report shows it
    std::span<const std::string_view> usage;
    bool line_numbers = false;  // the report reads "line No line number in module ..."
    // The segment half of the report's "at address SSSS:OOOO": one value for
    // the whole program, where its code would sit; each statement gives the
    // offset (front/failure.h).
    uint16_t segment = 0;
    Job job = nullptr;
};

}  // namespace front
