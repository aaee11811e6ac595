// Arbitrary command tails: the program's copy of the tail and its drive
// argument against the rules, and HARDPREP run with the tail on a machine
// with cards in C: and E:, which must end as the rules give.

#include <cstdlib>
#include <string>

#include "front/command_tail.h"
#include "hardprep/hardprep.h"
#include "pc/sim/sim_pc.h"
#include "pc/tools/card_files.h"
#include "pc/tools/format.h"
#include "tests/programs/usage_screens.h"
#include "tests/reliability/tail_rules.h"

namespace {

// The copy as the rules form it: leading spaces dropped, cut at CR or NUL,
// a to z upper-cased, every other byte kept.
std::string copied_tail(const std::string& tail) {
    std::string copy;
    size_t i = tail.find_first_not_of(' ');
    for (; i != std::string::npos && i < tail.size() && tail[i] != '\r' && tail[i] != '\0'; ++i)
        copy.push_back(tail[i] >= 'a' && tail[i] <= 'z' ? static_cast<char>(tail[i] - 'a' + 'A') : tail[i]);
    return copy;
}

std::shared_ptr<pc::tools::MemoryDevice> fresh_card() {
    pc::tools::FormatOptions options;
    options.bytes = 64 * 1024;
    return std::shared_ptr<pc::tools::MemoryDevice>(pc::tools::make_card(options));
}

bool has_data_file(pc::tools::MemoryDevice& card) {
    const auto listed = pc::tools::list_files(card);
    return listed && !listed->empty() && listed->front().name == "DATA.FIL";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 127)
        return 0;
    const std::string tail(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> psp(tail.begin(), tail.end());
    psp.push_back('\r');
    const std::string copy = front::read_command_tail(psp);
    if (copy != copied_tail(tail))
        std::abort();
    const std::optional<std::string> path = front::data_file_path(copy);
    if (path.has_value() != (copy.size() >= 2 && copy[1] == ':') || (path && *path != copy.substr(0, 2) + "DATA.FIL"))
        std::abort();

    pc::sim::SimPc pc;
    pc.command_tail = tail;
    pc.output = pc::sim::Target::File;
    pc.input = pc::sim::Target::File;
    auto c = pc.insert_card('C', fresh_card());
    auto e = pc.insert_card('E', fresh_card());
    const std::optional<uint8_t> status = pc.run(hardprep::main);
    const reliability::TailOutcome expected = reliability::expected_for_tail(tail);
    if (status != (expected.usage ? usage_screens::exit_status : expected.failure))
        std::abort();
    if (has_data_file(*c.medium) != (expected.drive == 'C') || has_data_file(*e.medium) != (expected.drive == 'E'))
        std::abort();
    return 0;
}
