#include "pc/host/mtools_config.h"

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <optional>

#include "pc/host/environment_value.h"

namespace pc::host {

namespace {

struct Token {
    std::string_view text;  // within the file's text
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

// The file's words, read as the parser asks for them, so that what a file
// costs beyond its text does not grow with its length.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}

    // The token `ahead` places after the next one (0: the next one itself);
    // none past the end.
    const Token* peek(size_t ahead) {
        while (ahead_.size() <= ahead) {
            std::optional<Token> token = read();
            if (!token)
                return nullptr;
            ahead_.push_back(*token);
        }
        return &ahead_[ahead];
    }
    void skip(size_t count) {
        for (size_t i = 0; i < count && peek(0); ++i)
            ahead_.pop_front();
    }

private:
    std::optional<Token> read() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (is_space(c)) {
                ++at_;
            } else if (c == '#') {
                const size_t end = text_.find('\n', at_);
                at_ = end == std::string_view::npos ? text_.size() : end;
            } else if (c == '"' || c == '\'') {
                const size_t end = text_.find(c, at_ + 1);
                const size_t stop = end == std::string_view::npos ? text_.size() : end;
                const Token token{text_.substr(at_ + 1, stop - at_ - 1), true};
                at_ = stop == text_.size() ? stop : stop + 1;
                return token;
            } else if (c == '=') {
                ++at_;
                return Token{text_.substr(at_ - 1, 1), false};
            } else {
                const size_t start = at_;
                while (at_ < text_.size() && !is_space(text_[at_]) && text_[at_] != '=' && text_[at_] != '"' &&
                       text_[at_] != '\'' && text_[at_] != '#')
                    ++at_;
                return Token{text_.substr(start, at_ - start), false};
            }
        }
        return std::nullopt;
    }

    std::string_view text_;
    size_t at_ = 0;
    std::deque<Token> ahead_;
};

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
    explicit Parser(std::string_view text) : tokens_(text) {}

    std::vector<MtoolsDrive> run() {
        while (const Token* token = tokens_.peek(0)) {
            const Token* next = tokens_.peek(1);
            if (std::optional<MtoolsPlacement> placement = section_keyword(*token)) {
                tokens_.skip(1);
                begin_section(*placement);
            } else if (next && !next->quoted && next->text == "=") {
                const std::string name = lowered(token->text);
                const Token* value = tokens_.peek(2);
                const std::string value_text = value ? std::string(value->text) : std::string();
                tokens_.skip(3);
                assign(name, value_text);
            } else {
                tokens_.skip(1);  // a flag, or a word of a global setting
            }
        }
        end_section();
        return std::move(drives_);
    }

private:
    // The letter and colon: "e:", or "e" and ":" apart.
    std::optional<int> read_letter() {
        const Token* token = tokens_.peek(0);
        if (!token)
            return std::nullopt;
        std::string text(token->text);
        tokens_.skip(1);
        const Token* colon = tokens_.peek(0);
        if (text.size() == 1 && colon && colon->text == ":") {
            text += ':';
            tokens_.skip(1);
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

    Tokens tokens_;
    Section section_;
    std::vector<MtoolsDrive> drives_;
};

}  // namespace

std::vector<MtoolsDrive> parse_mtools_config(std::string_view text) { return Parser(text).run(); }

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
