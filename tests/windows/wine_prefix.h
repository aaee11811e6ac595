#pragma once
// The Windows programs of a cross build (CARDPREP_WINDOWS_BUILD) under
// Wine: a Wine prefix of the test's own, made from a template that the
// first test of the binary creates, and drive letters of it that stand for
// cards (symbolic links in its dosdevices directory).

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace windows_tests {

// Why the Wine tests cannot run here (no cross build named, no Wine); empty when they can.
std::string why_skipped();

// The path of a cross-built program: "sramprep" or "hardprep".
std::string windows_program(const std::string& name);

// A host path as the programs under Wine name it: Z: of a Wine prefix is
// the host's root, so "/tmp/x/card.img" is "Z:\tmp\x\card.img".
std::string windows_path(std::string path);

class WinePrefix {
public:
    explicit WinePrefix(const support::ScratchDir& scratch);
    // Its Wine server is stopped.
    ~WinePrefix();
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    // Drive `letter` (upper case) of the prefix is the host's `directory`.
    void map_drive(char letter, const std::string& directory) const;
    // "WINEPREFIX=..." and quiet Wine.
    std::vector<std::string> environment() const;

private:
    std::string path_;
};

// Runs the cross-built `program` under Wine in `prefix` with these
// arguments and extra "NAME=value" variables.
e2e::ProgramResult run_windows(const WinePrefix& prefix, const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment = {});

}  // namespace windows_tests
