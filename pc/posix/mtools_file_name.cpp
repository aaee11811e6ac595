/*
 * Works out the file name that mtools would get from the shell, without running one. A name with
 * no trigger character is returned as written, one with a character beyond plain expansion is
 * refused, and the rest goes through Expansion. That class expands word by word into one text,
 * then splits the text again and joins the words as echo would. Whatever it cannot expand it
 * throws as Unusable, which expand_mtools_file_name turns into the reason returned.
 */
#include "pc/posix/mtools_file_name.h"

#include <algorithm>
#include <optional>

#include "pc/host/dosdrive_variables.h"
#include "pc/posix/home_directory.h"

namespace pc::posix {

namespace {

// What makes mtools call the shell.
constexpr std::string_view shell_triggers = "$*(){}[]\\?`~";
// What the shell would make more of than "~" and $VAR: patterns, command
// substitution, quoting and escapes, and the words that end a command.
constexpr std::string_view beyond_expansion = "*?[()`\\'\";&|<>\n";

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool starts_name(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool continues_name(char c) { return starts_name(c) || (c >= '0' && c <= '9'); }
bool is_variable_name(std::string_view name) {
    if (name.empty() || !starts_name(name[0]))
        return false;
    for (const char c : name)
        if (!continues_name(c))
            return false;
    return true;
}
// An empty name passes, since "~" alone and "~/" mean the user's own home.
bool is_user_name(std::string_view name) {
    for (const char c : name)
        if (!continues_name(c) && c != '.' && c != '-')
            return false;
    return true;
}

// Thrown from within Expansion; `why` leaves out the advice to write the path out, which the catch
// adds.
struct Unusable {
    std::string why;
};

// Good for one expand call, as text_ is never cleared; the environment is held by reference and
// must outlive the object.
class Expansion {
public:
    explicit Expansion(const std::vector<std::string>& environment) : environment_(environment) {}

    // Splitting at blanks before expanding is sound because quotes and backslashes were refused
    // earlier. A written "${A B}" falls apart into "${A" and "B}", and the first is then refused
    // for want of a closing brace.
    std::string expand(std::string_view written) {
        size_t at = 0;
        while (at < written.size()) {
            while (at < written.size() && is_blank(written[at]))
                ++at;
            size_t end = at;
            while (end < written.size() && !is_blank(written[end]))
                ++end;
            if (end > at)
                expand_word(written.substr(at, end - at));
            text_ += ' ';
            at = end;
        }
        return joined();
    }

private:
    void expand_word(std::string_view word) {
        // Only a "#" that begins a written word starts a comment; "a#b" passes.
        if (word[0] == '#')
            throw Unusable{"the shell would take \"#\" as the start of a comment"};
        size_t at = 0;
        // A tilde counts only at the start of a word. Scanning goes on after the prefix, so a "$"
        // inside the home directory's name is not expanded.
        if (word[0] == '~')
            at = expand_tilde(word);
        while (at < word.size()) {
            if (word[at] == '$')
                at = expand_variable(word, at);
            else
                text_ += word[at++];
        }
    }

    size_t expand_tilde(std::string_view word) {
        // For "~ann/cards" the end is 4 and the user is "ann"; without a slash the whole word is
        // the prefix.
        const size_t end = std::min(word.find('/'), word.size());
        const std::string_view user = word.substr(1, end - 1);
        if (!is_user_name(user))
            throw Unusable{"the shell would expand \"" + std::string(word.substr(0, end)) + "\" in ways not read here"};
        const std::optional<std::string> home = user.empty() ? home_directory(environment_) : home_of_user(user);
        // With no home known the prefix stays as written, as the shell leaves it.
        text_ += home ? *home : std::string(word.substr(0, end));
        return end;
    }

    // Appends the value of the variable at `dollar` and returns the index just after its name,
    // where expand_word goes on.
    size_t expand_variable(std::string_view word, size_t dollar) {
        size_t at = dollar + 1;
        std::string_view name;
        if (at < word.size() && word[at] == '{') {
            const size_t close = word.find('}', at);
            // For "${CARD}" the brace is at 1 and close at 6, so the name is the 4 characters from
            // 2. Without a closing brace the name is empty and the throw below comes before close
            // is used.
            name = close == std::string_view::npos ? std::string_view() : word.substr(at + 1, close - at - 1);
            if (!is_variable_name(name))
                throw Unusable{"only ${NAME} and $NAME are expanded here, not \"" +
                               std::string(word.substr(dollar)) + "\""};
            at = close + 1;
        } else if (at < word.size() && starts_name(word[at])) {
            const size_t start = at;
            while (at < word.size() && continues_name(word[at]))
                ++at;
            name = word.substr(start, at - start);
        } else if (at < word.size() && std::string_view("0123456789$?#!-*@").find(word[at]) != std::string_view::npos) {
            throw Unusable{"the shell's own parameter \"$" + std::string(1, word[at]) + "\" is not expanded here"};
        } else {
            // A "$" before anything else, or at the end of the word, stands for itself.
            text_ += '$';
            return at;
        }
        // An unset variable expands to nothing, as in the shell.
        const std::string value(host::environment_value(environment_, name).value_or(""));
        // The shell matches patterns in an unquoted value too. A "$" or "~" in a value needs no
        // check, since the shell does not expand it again.
        if (value.find_first_of("*?[\\") != std::string::npos)
            throw Unusable{"the value of $" + std::string(name) + " holds a pattern or a backslash, which the shell "
                           "would make more of"};
        text_ += value;
        return at;
    }

    // The words, as echo prints them: one space between two.
    std::string joined() const {
        std::string out;
        size_t at = 0;
        while (at < text_.size()) {
            // A variable's value may hold blanks and newlines, which split words here: a value "my
            // card" ends up as "my card". A written newline was refused before.
            while (at < text_.size() && (is_blank(text_[at]) || text_[at] == '\n'))
                ++at;
            size_t end = at;
            while (end < text_.size() && !is_blank(text_[end]) && text_[end] != '\n')
                ++end;
            if (end > at) {
                if (!out.empty())
                    out += ' ';
                out.append(text_, at, end - at);
            }
            at = end;
        }
        if (out == "-n" || out.rfind("-n ", 0) == 0)
            throw Unusable{"echo, which mtools calls, would take \"-n\" as its option"};
        return out;
    }

    const std::vector<std::string>& environment_;
    std::string text_;
};

}  // namespace

host::MtoolsFileName expand_mtools_file_name(std::string_view written, const std::vector<std::string>& environment) {
    // This test has to come first: "it's.img" holds a quote but no trigger, so mtools never hands
    // it to the shell and it stays usable.
    if (written.find_first_of(shell_triggers) == std::string_view::npos)
        return {std::string(written), {}};
    if (const size_t bad = written.find_first_of(beyond_expansion); bad != std::string_view::npos)
        return {{}, "the shell that mtools calls would make more of \"" + std::string(1, written[bad]) +
                        "\" than this program does; write the path out"};
    try {
        return {Expansion(environment).expand(written), {}};
    } catch (const Unusable& unusable) {
        return {{}, unusable.why + "; write the path out"};
    }
}

}  // namespace pc::posix
