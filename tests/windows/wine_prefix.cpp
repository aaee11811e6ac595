#include "tests/windows/wine_prefix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "tests/support/shell.h"

namespace windows_tests {

namespace {

const std::string build_directory = CARDPREP_WINDOWS_BUILD;
const std::string prefix_template = CARDPREP_WINE_PREFIX_TEMPLATE;

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string quoted(const std::string& text) { return support::shell_quoted(text); }

// Creating a prefix takes Wine many seconds; the test processes of the
// binary, which may run side by side, make it once under a lock.
void make_template_once() {
    // The lock file stands beside the template, not in it, because the template directory is
    // deleted and renamed under the lock.
    const int lock = ::open((prefix_template + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0)
        throw std::runtime_error("cannot lock the Wine prefix template");
    flock(lock, LOCK_EX);
    // A process that waited for the lock finds this file and makes nothing. The template gets its
    // final name only once complete, so an interrupted making is started afresh.
    if (!exists(prefix_template + "/system.reg")) {
        const std::string making = prefix_template + ".making";
        support::shell("rm -rf " + quoted(making) + " " + quoted(prefix_template));
        const std::string wine = "WINEPREFIX=" + quoted(making) + " WINEDEBUG=-all ";
        // Waiting for the Wine server to end lets it write the registry files before the directory
        // is renamed.
        support::shell(wine + "wineboot -i >/dev/null 2>&1; " + wine + "wineserver -w");
        support::shell("mv " + quoted(making) + " " + quoted(prefix_template));
    }
    close(lock);
}

}  // namespace

std::string why_skipped() {
    if (build_directory.empty())
        return "no Windows build: configure with -DCARDPREP_WINDOWS_BUILD=<the mingw-w64 cross build directory>";
    if (!exists(windows_program("sramprep")) || !exists(windows_program("hardprep")))
        return "no sramprep.exe and hardprep.exe in " + build_directory + ": build it first";
    if (!support::have_tool("wine"))
        return "wine is needed";
    return "";
}

std::string windows_program(const std::string& name) { return build_directory + "/" + name + "/" + name + ".exe"; }

std::string windows_path(std::string path) {
    for (char& c : path)
        c = c == '/' ? '\\' : c;
    return "Z:" + path;
}

// Files are hard links to the template's, but for the registry's, which
// Wine writes back.
WinePrefix::WinePrefix(const support::ScratchDir& scratch) : path_(scratch / "wine-prefix") {
    make_template_once();
    // --remove-destination unlinks each registry file before copying; otherwise cp would meet the
    // template's own file through the hard link. Hard links also need both directories on one file
    // system.
    support::shell("cp -al " + quoted(prefix_template) + " " + quoted(path_) + " && cp --remove-destination " +
                   quoted(prefix_template) + "/*.reg " + quoted(path_) + "/");
}

WinePrefix::~WinePrefix() { support::shell("WINEPREFIX=" + quoted(path_) + " wineserver -k"); }

void WinePrefix::map_drive(char letter, const std::string& directory) const {
    // Wine's links have lower-case names: 'E' gives "e:". With -n an existing link to a directory
    // is replaced, not followed.
    const std::string link = path_ + "/dosdevices/" + static_cast<char>(letter - 'A' + 'a') + ":";
    support::shell("ln -sfn " + quoted(directory) + " " + quoted(link));
}

std::vector<std::string> WinePrefix::environment() const { return {"WINEPREFIX=" + path_, "WINEDEBUG=-all"}; }

e2e::ProgramResult run_windows(const WinePrefix& prefix, const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment) {
    e2e::ProgramRun run;
    run.arguments = {windows_program(program)};
    run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
    run.environment = prefix.environment();
    run.environment.insert(run.environment.end(), environment.begin(), environment.end());
    // Now and then Wine fails to start a program under a full parallel load:
    // it ends at once, having written nothing at all. Such a start is made
    // once more, as cmake/wine-start does for the Windows build's own tests;
    // a program that wrote anything ran, and its result stands.
    e2e::ProgramResult result = e2e::run_program("/usr/bin/wine", run);
    if (result.exit_status != 0 && result.output.empty() && result.errors.empty()) {
        std::fprintf(stderr, "run_windows: %s ended with %d before it wrote anything; starting it once more\n",
                     program.c_str(), result.exit_status);
        result = e2e::run_program("/usr/bin/wine", run);
    }
    return result;
}

}  // namespace windows_tests
