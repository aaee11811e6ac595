/*
 * Runs command lines through popen and gathers output and status, with helpers that quote text so
 * the shell takes it literally.
 */
#include "tests/support/shell.h"

#include <sys/wait.h>

#include <cstdio>

namespace support {

ShellResult shell(const std::string& command) {
    // The braces let 2>&1 cover every command in the line, and the newline ends the last one even
    // if it closes with a comment.
    const std::string full = "{ PATH=\"$PATH:/usr/sbin:/sbin\"; export MTOOLS_SKIP_CHECK=1; " + command + "\n} 2>&1";
    ShellResult result;
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    // A single quote closes the word, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string shell_assignments(const std::vector<std::string>& variables) {
    std::string text;
    for (const std::string& variable : variables) {
        const size_t equals = variable.find('=');
        // Name and equals sign stay unquoted, or the shell would not see an assignment.
        text += " " + variable.substr(0, equals + 1) + shell_quoted(variable.substr(equals + 1));
    }
    return text;
}

bool have_tool(const std::string& name) {
    return shell("command -v " + shell_quoted(name) + " >/dev/null").status == 0;
}

}  // namespace support
