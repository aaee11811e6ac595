#include "pc/host/mtools_config.h"

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "pc/host/environment_value.h"

namespace pc::host {

namespace {

struct Token {
    std::string text;
    bool quoted = false;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = lower(c);
    return out;
}

std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (is_space(c)) {
            ++i;
        } else if (c == '#') {
            const size_t end = text.find('\n', i);
            i = end == std::string_view::npos ? text.size() : end;
        } else if (c == '"' || c == '\'') {
            const size_t end = text.find(c, i + 1);
            const size_t stop = end == std::string_view::npos ? text.size() : end;
            tokens.push_back({std::string(text.substr(i + 1, stop - i - 1)), true});
            i = stop == text.size() ? stop : stop + 1;
        } else if (c == '=') {
            tokens.push_back({"=", false});
            ++i;
        } else {
            const size_t start = i;
            while (i < text.size() && !is_space(text[i]) && text[i] != '=' && text[i] != '"' && text[i] != '\'' &&
                   text[i] != '#')
                ++i;
            tokens.push_back({std::string(text.substr(start, i - start)), false});
        }
    }
    return tokens;
}

std::optional<MtoolsPlacement> section_keyword(const Token& token) {
    if (token.quoted)
        return std::nullopt;
    const std::string word = lowered(token.text);
    if (word == "drive")
        return MtoolsPlacement::Replace;
    if (word == "drive+")
        return MtoolsPlacement::Append;
    if (word == "+drive")
        return MtoolsPlacement::Prepend;
    return std::nullopt;
}

std::optional<uint64_t> parse_number(const std::string& text) {
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

// The drive section being read; `valid` drops when a value is bad.
struct Section {
    bool open = false;
    bool valid = false;
    MtoolsDrive drive;
};

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    std::vector<MtoolsDrive> run() {
        while (at_ < tokens_.size()) {
            if (std::optional<MtoolsPlacement> placement = section_keyword(tokens_[at_])) {
                ++at_;
                begin_section(*placement);
            } else if (at_ + 1 < tokens_.size() && !tokens_[at_ + 1].quoted && tokens_[at_ + 1].text == "=") {
                const std::string name = lowered(tokens_[at_].text);
                const std::string value = at_ + 2 < tokens_.size() ? tokens_[at_ + 2].text : std::string();
                at_ += 3;
                assign(name, value);
            } else {
                ++at_;  // a flag, or a word of a global setting
            }
        }
        end_section();
        return std::move(drives_);
    }

private:
    // The letter and colon: "e:", or "e" and ":" apart.
    std::optional<int> read_letter() {
        if (at_ >= tokens_.size())
            return std::nullopt;
        std::string text = tokens_[at_++].text;
        if (text.size() == 1 && at_ < tokens_.size() && tokens_[at_].text == ":") {
            text += ':';
            ++at_;
        }
        if (text.size() != 2 || text[1] != ':')
            return std::nullopt;
        const char letter = lower(text[0]);
        if (letter < 'a' || letter > 'z')
            return std::nullopt;
        return letter - 'a';
    }

    void begin_section(MtoolsPlacement placement) {
        end_section();
        const std::optional<int> letter = read_letter();
        section_.open = true;
        section_.valid = letter.has_value();
        section_.drive = MtoolsDrive{letter.value_or(0), {}, placement};
    }

    void assign(const std::string& name, const std::string& value) {
        if (!section_.open)
            return;
        if (name == "file") {
            section_.drive.location.path = value;
        } else if (name == "offset") {
            const std::optional<uint64_t> offset = parse_number(value);
            section_.valid = section_.valid && offset.has_value();
            section_.drive.location.offset = offset.value_or(0);
        } else if (name == "partition") {
            const std::optional<uint64_t> partition = parse_number(value);
            section_.valid = section_.valid && partition.has_value() && *partition <= 4;
            section_.drive.location.partition = static_cast<int>(partition.value_or(0));
        }
    }

    void end_section() {
        if (section_.open && section_.valid && !section_.drive.location.path.empty())
            drives_.push_back(section_.drive);
        section_ = Section{};
    }

    std::vector<Token> tokens_;
    size_t at_ = 0;
    Section section_;
    std::vector<MtoolsDrive> drives_;
};

}  // namespace

std::vector<MtoolsDrive> parse_mtools_config(std::string_view text) { return Parser(tokenize(text)).run(); }

void merge_mtools_config(MtoolsDrives& drives, const std::vector<MtoolsDrive>& file) {
    std::array<bool, 26> replaced{};
    for (const MtoolsDrive& entry : file) {
        std::vector<MediumLocation>& list = drives[entry.drive];
        switch (entry.placement) {
        case MtoolsPlacement::Replace:
            if (!replaced[entry.drive])
                list.clear();
            replaced[entry.drive] = true;
            list.push_back(entry.location);
            break;
        case MtoolsPlacement::Append:
            list.push_back(entry.location);
            break;
        case MtoolsPlacement::Prepend:
            list.insert(list.begin(), entry.location);
            break;
        }
    }
}

std::vector<std::string> mtools_config_paths(const std::vector<std::string>& environment,
                                             const std::string& system_file) {
    std::vector<std::string> paths{system_file};
    const std::optional<std::string_view> home = environment_value(environment, "HOME");
    if (home && !home->empty())
        paths.push_back(std::string(*home) + "/.mtoolsrc");
    const std::optional<std::string_view> own = environment_value(environment, "MTOOLSRC");
    if (own && !own->empty())
        paths.emplace_back(*own);
    return paths;
}

}  // namespace pc::host
