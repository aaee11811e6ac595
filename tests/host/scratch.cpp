#include "scratch.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace pc::host::test {

void write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

bool run(const std::string& command) { return support::shell(command + " >/dev/null").status == 0; }

std::optional<std::string> output_of(const std::string& command) {
    const support::ShellResult result = support::shell(command + " 2>/dev/null");
    if (result.status != 0)
        return std::nullopt;
    return result.output;
}

}  // namespace pc::host::test
