/*
 * Builds the environment that puts the write stop into a program, and reads from its count file
 * and /proc how that program stands.
 */
#include "tests/support/write_stop.h"

#include <dirent.h>

#include <sstream>

#include "tests/support/host_file.h"
#include "tests/support/preload.h"
#include "tests/support/wait.h"

namespace support {

std::vector<std::string> WriteStop::environment() const {
    std::vector<std::string> strings = preload_environment(CARDPREP_WRITE_STOP_LIBRARY);
    // With `at` 0 the run only counts: the count is already 1 when it is first compared.
    strings.insert(strings.end(), {
        "CARDPREP_WRITE_STOP_CARD=" + canonical_path(card),
        "CARDPREP_WRITE_STOP_AT=" + std::to_string(at),
        std::string("CARDPREP_WRITE_STOP_SIGNAL=") + (kill ? "KILL" : "STOP"),
        std::string("CARDPREP_WRITE_STOP_LOCK=") + (at_lock ? "1" : "0"),
    });
    if (!count_file.empty())
        strings.push_back("CARDPREP_WRITE_STOP_COUNT=" + count_file);
    return strings;
}

long counted_writes(const std::string& count_file) {
    const std::string text = read_text(count_file);
    // The count is stored only after a counted write, so a run without any leaves the file empty
    // and gives -1, not 0.
    return text.empty() ? -1 : std::atol(text.c_str());
}

bool wait_until_stopped(pid_t pid) {
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    return wait_until([&] {
        // "PID (NAME) STATE ...": the name may hold spaces and parentheses.
        const std::string text = read_text(stat);
        // The last parenthesis ends the name, even in "12 (a) b) T 1".
        const size_t end_of_name = text.rfind(')');
        return end_of_name != std::string::npos && text.compare(end_of_name, 4, ") T ") == 0;
    });
}

bool ignores_signal(pid_t pid, int signal) {
    std::istringstream status(read_text("/proc/" + std::to_string(pid) + "/status"));
    // The mask is hexadecimal, with signal n at bit n - 1: for SIGINT (2), a mask of 6 shifted
    // right by 1 is 3, whose low bit is set.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigIgn:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

int thread_count(pid_t pid) {
    int count = 0;
    DIR* tasks = ::opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    // Skips "." and ".."; a directory that does not open counts as 0 threads.
    while (dirent* entry = tasks ? ::readdir(tasks) : nullptr)
        count += entry->d_name[0] != '.';
    if (tasks)
        ::closedir(tasks);
    return count;
}

}  // namespace support
