#pragma once
// What makes one program of the pair: its name, its usage screen, whether
// its failure report carries the line pieces, and its job.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace front {

class Runtime;

struct ProgramInfo {
    std::string_view name;  // eight characters, as the failure report shows it
    std::span<const std::string_view> usage;
    bool line_numbers = false;  // the report reads "line No line number in module ..."
    uint16_t segment = 0;       // the segment of every statement address
    // Given the data file path; ends the program and never returns.
    void (*job)(Runtime& runtime, const std::string& data_file_path) = nullptr;
};

}  // namespace front
